// Reading CUE sheets. The sheet is narrow text in the ANSI code page; its lines are matched
// as Latin-1 (each byte one character), so that any byte of a file name survives the
// UTF-8 expression engine and comes back as it stood.
#include "format/CueSheetFile.h"

#include "audio/AudioExports.h"
#include "core/IManager.h"
#include "core/IStatusDevice.h"
#include "core/IString.h"
#include "core/OrbxExports.h"
#include "core/Ref.h"
#include "disc/SectorConversion.h"
#include "disc/SectorFormat.h"
#include "format/MatchGroups.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessionDesc_Impl.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "project/ProjectManager.h"
#include "regex/CreateRegEx.h"
#include "regex/IRegEx.h"
#include "stream/IBlockReadStream.h"
#include "stream/IReadStream.h"
#include "tavu/CTextFileReader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbx {

namespace {

constexpr std::int32_t kRawBlockBytes = 2352;
constexpr std::int32_t kFirstPregap = 150;  // the time offset B before INDEX 00 of track 1
constexpr std::int64_t kFramesPerSecond = 75;
constexpr std::int32_t kCaseless = 1;

struct RegExDeleter {
    void operator()(regex::IRegEx* r) const { r->release(); }
};
using RegExPtr = std::unique_ptr<regex::IRegEx, RegExDeleter>;

RegExPtr compile(const wchar_t* pattern, std::int32_t options)
{
    return RegExPtr(regex::CreateRegEx(pattern, options));
}

Ref<IManager> manager()
{
    if (IManager* m = ProjectManager())
        return Ref<IManager>(m);
    return Ref<IManager>::adopt(ORBX_GetMan());
}

Ref<IStatusDevice> statusOrDefault(IStatusDevice* status)
{
    return status ? Ref<IStatusDevice>(status) : Ref<IStatusDevice>::adopt(ORBX_GetDefaultStatusDevice());
}

std::string latin1ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// The inverse of latin1ToUtf8 for text that came out of it.
std::string utf8ToLatin1(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (b >= 0xC0 && i + 1 < text.size()) {
            out += static_cast<char>(((b & 0x03) << 6) | (static_cast<std::uint8_t>(text[i + 1]) & 0x3F));
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool equalsCaseless(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

bool isOneOf(std::string_view type, std::initializer_list<std::string_view> names)
{
    for (std::string_view n : names)
        if (equalsCaseless(type, n))
            return true;
    return false;
}

// The decimal value of a run of digits; empty when it does not fit in 31 bits.
std::optional<std::int64_t> decimal(std::string_view digits)
{
    if (digits.empty() || digits.size() > 9)
        return std::nullopt;
    std::int64_t v = 0;
    for (const char c : digits)
        v = v * 10 + (c - '0');
    return v;
}

std::size_t byteOrderMarkLength(const std::string& text)
{
    using tavu::ByteOrderMark;
    switch (tavu::CTextFileReader::detectByteOrderMark(text.data(), std::int32_t(std::min<std::size_t>(4, text.size())))) {
    case ByteOrderMark::UTF8:
    case ByteOrderMark::UTF1:
    case ByteOrderMark::SCSU:
        return 3;
    case ByteOrderMark::UTF16BigEndian:
    case ByteOrderMark::UTF16LittleEndian:
    case ByteOrderMark::UTF7:
    case ByteOrderMark::BOCU1:
        return 2;
    case ByteOrderMark::UTF32BigEndian:
    case ByteOrderMark::UTF32LittleEndian:
    case ByteOrderMark::UTFEBCDIC:
    case ByteOrderMark::GB18030:
        return 4;
    case ByteOrderMark::None:
        break;
    }
    return 0;
}

// The sheet's text without its byte-order mark, or nothing for a file that cannot be opened,
// is larger than a sheet may be, or comes short.
// The file at path, or null when it does not open: the manager hands out a stream for a
// file it cannot open, one that is not readable.
Ref<IReadStream> openFileStream(IManager* m, IString* path, IStatusDevice* status)
{
    Ref<IReadStream> file = Ref<IReadStream>::adopt(m->CreateFileReadStream(path, 0, 0, status));
    return file && file->IsReadable() ? file : nullptr;
}

std::optional<std::string> readSheet(IManager* m, IString* path, IStatusDevice* status)
{
    Ref<IReadStream> file = openFileStream(m, path, status);
    if (!file)
        return std::nullopt;
    const std::uint64_t size = file->GetSize();
    if (size > kMaxCueSheetBytes)
        return std::nullopt;
    std::string text(std::size_t(size), '\0');
    if (size && !file->ReadExact(text.data(), std::uint32_t(size)))
        return std::nullopt;
    text.erase(0, byteOrderMarkLength(text));
    return text;
}

// Each non-empty line, split at carriage returns and line feeds, as Latin-1 in UTF-8.
template <class F> void forEachLine(const std::string& text, F&& f)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string::npos)
            end = text.size();
        if (end > begin && !f(latin1ToUtf8(std::string_view(text).substr(begin, end - begin))))
            return;
        begin = end + 1;
    }
}

struct Patterns {
    RegExPtr file = compile(LR"re(^\s*FILE\s+"?([^"]*)"?\s*(\w*))re", kCaseless);
    RegExPtr track = compile(LR"re(^\s*TRACK\s+(\d{1,2})\s*([\w/\\]*))re", kCaseless);
    // Each field is read whole: frames of "00:00:100" are 100, not 10.
    RegExPtr index = compile(LR"re(^\s*INDEX\s+(\d{1,2})\s+(\d{1,3}):(\d{1,2}):(\d+))re", kCaseless);
    RegExPtr mode = compile(LR"re(^MODE(\d)\s*[/\\]\s*(\d{4}))re", 0);
};

enum class FileKind { Binary, Audio, Unknown };

FileKind kindOf(std::string_view type)
{
    if (type.empty() || isOneOf(type, {"BINARY", "BIN"}))
        return FileKind::Binary;
    if (isOneOf(type, {"WAVE", "MP3", "WMA", "OGG", "OPUS", "APE", "FLAC"}))
        return FileKind::Audio;
    return FileKind::Unknown;
}

// One read of a sheet: the state that its lines move along.
class SheetReader {
public:
    SheetReader(IManager* m, IStatusDevice* status, IString* path) : m_(m), status_(status)
    {
        const std::string narrow = path->GetA() ? path->GetA() : "";
        const std::size_t slash = narrow.find_last_of("\\/");
        folder_ = slash == std::string::npos ? std::string() : narrow.substr(0, slash);
        std::wstring wide = path->GetW() ? path->GetW() : L"";
        if (wide.size() >= 4 && wide.compare(wide.size() - 4, 4, L".cue") == 0)
            wide.replace(wide.size() - 4, 4, L".bin");
        else
            wide += L".bin";
        defaultBin_ = Ref<IString>::adopt(m_->CreateStringW(wide.c_str(), std::int32_t(wide.size())));
        descriptor_ = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl);
        descriptor_->SetReadMode(read_mode::Raw);
    }

    bool line(const std::string& text)
    {
        MatchGroups g;
        if (g.match(*patterns_.file, text))
            ok_ = fileLine(utf8ToLatin1(g.text(1)), g.text(2));
        else if (g.match(*patterns_.track, text))
            ok_ = trackLine(g.text(1), g.text(2));
        else if (g.match(*patterns_.index, text))
            ok_ = indexLine(g.text(1), g.text(2), g.text(3), g.text(4));
        return ok_;
    }

    ISessionedDiscImage* finish()
    {
        if (ok_ && current_ >= 0 && lastClosed_ != current_)
            ok_ = closeTrack(current_, -1);
        file_.reset();
        if (!ok_ || !layoutIsWhole())
            return nullptr;
        std::vector<IReadStream*> pieces;
        for (const Ref<IReadStream>& s : sections_)
            pieces.push_back(s.get());
        Ref<IReadStream> whole = Ref<IReadStream>::adopt(
            m_->CreateConcatReadStream(pieces.data(), std::uint32_t(pieces.size()), status_));
        Ref<IBlockReadStream> blocks =
            whole ? Ref<IBlockReadStream>::adopt(m_->CreateNormal2BlockStream(whole.get(), kRawBlockBytes, status_))
                  : nullptr;
        if (!blocks)
            return nullptr;
        Ref<ISessionData> session = Ref<ISessionData>::adopt(new CSessionData_Impl(descriptor_.get(), blocks.get()));
        Ref<CSessionedDiscImage_Impl> image = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl);
        Ref<IDiscImageVerifier> verifier =
            Ref<IDiscImageVerifier>::adopt(image->CreateVerifier(session.get(), 1.0, nullptr));
        image->AddSession(session.get(), verifier.get());
        return image.detach();
    }

private:
    bool fileLine(const std::string& name, const std::string& type)
    {
        if (current_ >= 0 && lastClosed_ != current_ && !closeTrack(current_, -1))
            return false;
        file_.reset();
        filePosition_ = 0;
        file_ = openFile(type, name);
        if (!file_)
            return false;
        fileOpened_ = true;
        return true;
    }

    bool trackLine(const std::string& number, const std::string& type)
    {
        ++current_;
        descriptor_->SetTrackCount(std::uint32_t(current_ + 1));
        sectorBytes_.push_back(kRawBlockBytes);
        const auto i = std::uint32_t(current_);
        const std::int64_t n = decimal(number).value_or(0);
        descriptor_->SetTrackNumber(i, n == 0 ? current_ + 1 : std::int32_t(n));
        if (equalsCaseless(type, "AUDIO")) {
            descriptor_->SetTrackMode(i, track_type::Audio);
            descriptor_->SetControl(i, 0);
            return true;
        }
        MatchGroups mode;
        if (!mode.match(*patterns_.mode, type))
            return false;
        const std::string digit = mode.text(1);
        if (digit == "1") {
            descriptor_->SetSectorFormat(i, sector_format::Mode1);
            descriptor_->SetTrackMode(i, track_type::Mode1);
        } else if (digit == "2") {
            descriptor_->SetSectorFormat(i, sector_format::Mode2Alt);
            descriptor_->SetTrackMode(i, track_type::Mode2);
        } else {
            return false;
        }
        descriptor_->SetControl(i, 4);
        const std::int64_t size = decimal(mode.text(2)).value_or(0);
        if (size != 2048 && size != 2336 && size != kRawBlockBytes)
            return false;
        sectorBytes_.back() = std::int32_t(size);
        return true;
    }

    bool indexLine(const std::string& number, const std::string& mm, const std::string& ss, const std::string& ff)
    {
        if (current_ < 0)
            return false;
        const std::optional<std::int64_t> minutes = decimal(mm), seconds = decimal(ss), frames = decimal(ff);
        if (!minutes || !seconds || !frames || *seconds >= 60 || *frames >= kFramesPerSecond)
            return false;
        const std::int64_t index = decimal(number).value_or(-1);
        const std::int64_t frameCount = (*minutes * 60 + *seconds) * kFramesPerSecond + *frames;
        const auto i = std::uint32_t(current_);
        if (index == 0) {
            index0_ = true;
            if (current_ == 0)
                timeOffset_ = 0;
            index0Lba_ = std::int32_t(frameCount - kFirstPregap + timeOffset_);
            return true;
        }
        if (index != 1)
            return true;
        if (current_ == 0 && timeOffset_ > 0) {
            Ref<IReadStream> zeros = Ref<IReadStream>::adopt(
                m_->CreateNullStream(std::uint64_t(timeOffset_) * kRawBlockBytes, status_));
            if (!zeros)
                return false;
            sections_.push_back(zeros);
        }
        const auto start = std::int32_t(frameCount - kFirstPregap + timeOffset_);
        descriptor_->SetTrackStart(i, start);
        descriptor_->SetPregap(i, index0_ ? start - index0Lba_ : current_ == 0 ? start + kFirstPregap : 0);
        index0_ = false;
        if (current_ > 0 && lastClosed_ != current_ - 1) {
            const std::int32_t previous = current_ - 1;
            const std::int64_t length =
                std::int64_t(start) - descriptor_->GetPregap(current_) - descriptor_->GetTrackStart(previous);
            return closeTrack(previous, length);
        }
        return true;
    }

    // The section of track i in the current file: its pregap blocks that the file holds and
    // length blocks (a negative length: to the end of the file), raw or made raw.
    bool closeTrack(std::int32_t i, std::int64_t length)
    {
        lastClosed_ = i;
        if (!file_)
            return false;
        const auto t = std::uint32_t(i);
        const std::int32_t bytesPerSector = sectorBytes_[t];
        std::int64_t pregap = descriptor_->GetPregap(i);
        if (i == 0)
            pregap -= timeOffset_;  // served by the zero stream
        const auto fileSize = std::int64_t(file_->GetSize());
        if (length < 0)
            length = (fileSize - filePosition_) / bytesPerSector - pregap;
        if (pregap < 0 || length < 1 || length > INT32_MAX)
            return false;
        descriptor_->SetTrackLength(t, std::int32_t(length));
        const std::int64_t bytes = (pregap + length) * bytesPerSector;
        if (filePosition_ + bytes > fileSize)
            return false;
        Ref<IReadStream> section = Ref<IReadStream>::adopt(
            m_->CreateSectionedReadStream(file_.get(), std::uint64_t(filePosition_), std::uint64_t(bytes), status_));
        if (!section)
            return false;
        filePosition_ += bytes;
        const SectorFormat format = GetSectorFormatFromBlockSize(bytesPerSector, descriptor_->GetTrackMode(i));
        if (format == sector_format::RawUnknown)
            return false;
        descriptor_->SetSectorFormat(t, format);
        if (bytesPerSector != kRawBlockBytes) {
            section = Ref<IReadStream>::adopt(
                CreateTrackStreamInFormat(section.get(), format, read_mode::Raw, false, status_));
            if (!section)
                return false;
        }
        sections_.push_back(section);
        return true;
    }

    Ref<IReadStream> openFile(const std::string& type, const std::string& name)
    {
        std::string path = name;
        if (!(name.size() > 1 && name[1] == ':') && !folder_.empty()) {
            const char last = folder_.back();
            path = folder_ + (last == '\\' || last == '/' ? "" : "\\") + name;
        }
        Ref<IString> pathString = Ref<IString>::adopt(m_->CreateString(path.c_str(), std::int32_t(path.size())));
        if (!pathString)
            return nullptr;
        switch (kindOf(type)) {
        case FileKind::Binary: {
            Ref<IReadStream> s = openFileStream(m_, pathString.get(), status_);
            if (!s && !fileOpened_ && defaultBin_)
                s = openFileStream(m_, defaultBin_.get(), status_);
            return s;
        }
        case FileKind::Audio: {
            Ref<IString> url = Ref<IString>::adopt(m_->PathToFileUrl(pathString.get()));
            return url ? Ref<IReadStream>::adopt(ORBX_Audio_CreateCDAudioStream(url.get(), status_)) : nullptr;
        }
        case FileKind::Unknown:
            break;
        }
        return nullptr;
    }

    // The descriptor's layout is contiguous, every track has blocks, and the sections hold
    // exactly the blocks that the layout places: a track whose times were not read keeps
    // the defaults of a new entry, which the files need not match.
    bool layoutIsWhole()
    {
        if (!descriptor_->IsValidRawLayout())
            return false;
        std::uint64_t bytes = 0;
        for (const Ref<IReadStream>& s : sections_)
            bytes += s->GetSize();
        for (std::int32_t i = 0; i < descriptor_->GetTrackCount(); ++i)
            if (descriptor_->GetTrackLength(i) < 1)
                return false;
        const std::int64_t first = std::int64_t(descriptor_->GetTrackStart(0)) - descriptor_->GetPregap(0);
        const std::int32_t last = descriptor_->GetTrackCount() - 1;
        const std::int64_t blocks =
            std::int64_t(descriptor_->GetTrackStart(last)) + descriptor_->GetTrackLength(last) - first;
        return bytes == std::uint64_t(blocks) * kRawBlockBytes;
    }

    IManager* m_;
    IStatusDevice* status_;
    Patterns patterns_;
    std::string folder_;
    Ref<IString> defaultBin_;
    Ref<CSessionDesc_Impl> descriptor_;
    bool ok_ = true;
    std::int32_t current_ = -1;
    std::int32_t lastClosed_ = -1;
    Ref<IReadStream> file_;
    std::int64_t filePosition_ = 0;
    bool fileOpened_ = false;
    std::vector<std::int32_t> sectorBytes_;
    std::int32_t timeOffset_ = kFirstPregap;
    bool index0_ = false;
    std::int32_t index0Lba_ = 0;
    std::vector<Ref<IReadStream>> sections_;
};

} // namespace

bool ProbeCueSheet(IString* path)
{
    Ref<IManager> m = manager();
    if (!m || !path)
        return false;
    const std::optional<std::string> text = readSheet(m.get(), path, nullptr);
    if (!text)
        return false;
    // Looser than the reader's FILE line: no blank needed after the word.
    RegExPtr file = compile(LR"re(^\s*FILE\s*"?([^"]*)"?\s*(\w*))re", kCaseless);
    bool found = false;
    forEachLine(*text, [&](const std::string& line) {
        found = file->match(line);
        return !found;
    });
    return found;
}

ISessionedDiscImage* ParseCueSheet(IString* path, IStatusDevice* status)
{
    Ref<IManager> m = manager();
    if (!m || !path)
        return nullptr;
    Ref<IStatusDevice> device = statusOrDefault(status);
    const std::optional<std::string> text = readSheet(m.get(), path, device.get());
    if (!text)
        return nullptr;
    SheetReader reader(m.get(), device.get(), path);
    forEachLine(*text, [&](const std::string& line) { return reader.line(line); });
    return reader.finish();
}

} // namespace orbx
