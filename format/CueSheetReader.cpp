// Reading CUE sheets. The sheet's text is brought to UTF-8 first (from its byte-order mark,
// from its bytes when they all form UTF-8, or else from the ANSI code page), so that names of
// any script reach the wide file calls unchanged. The lines are parsed into files, tracks and
// index marks; only then is the layout worked out, because whether a FILE's times count from
// its own start or lie on the sheet's one time line can be told only from the files' sizes.
#include "format/CueSheetFile.h"

#include "orbx/AudioExports.h"
#include "core/FilePathFunctions.h"
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/MessageId.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "core/Win32.h"
#include "disc/SectorConversion.h"
#include "disc/SectorFormat.h"
#include "format/CByteSwappedReadStream.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessionDesc_Impl.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "core/ProjectManager.h"
#include "regex/CreateRegEx.h"
#include "regex/IRegEx.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"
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
constexpr std::int64_t kFirstPregap = 150;  // LBA 0 lies this many sectors into the session data
constexpr std::int64_t kFramesPerSecond = 75;
constexpr std::int32_t kCaseless = 1;
constexpr std::int32_t kReportContext1 = 13;
constexpr std::int32_t kRefusalContext2 = 1;
constexpr std::int32_t kNoticeContext2 = 2;
constexpr std::int32_t kFileContext1 = 20;
constexpr std::int32_t kFileContext2 = 1;
constexpr std::uint32_t kFileNotFound = 2;

// The pattern object is given back through its own release call; a plain unique_ptr would delete
// it.
struct RegExDeleter {
    void operator()(regex::IRegEx* r) const { r->release(); }
};
using RegExPtr = std::unique_ptr<regex::IRegEx, RegExDeleter>;

Ref<IManager> manager()
{
    // The project's manager is borrowed, so the Ref takes a reference of its own; ORBX_GetMan's
    // answer is adopted together with the reference it carries.
    if (IManager* m = ProjectManager())
        return Ref<IManager>(m);
    return Ref<IManager>::adopt(ORBX_GetMan());
}

Ref<IStatusDevice> statusOrDefault(IStatusDevice* status)
{
    // The same distinction as in manager(): the caller's device gets an added reference, the
    // default one is adopted.
    return status ? Ref<IStatusDevice>(status) : Ref<IStatusDevice>::adopt(ORBX_GetDefaultStatusDevice());
}

std::string toUtf8(const wchar_t* text, std::size_t length)
{
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here. The
    // length is passed explicitly, which keeps a terminator out of the count and out of the
    // result.
    if (length == 0)
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, int(length), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring toWide(std::string_view text, UINT codePage)
{
    if (text.empty())
        return {};
    // The first call measures and the second fills. A conversion that fails measures 0 and leaves
    // the string empty.
    const int n = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

std::string utf8Of(std::string_view text, UINT codePage)
{
    // UTF-16 is the step between, since the Windows calls convert a code page only to and from it.
    const std::wstring wide = toWide(text, codePage);
    return toUtf8(wide.data(), wide.size());
}

// Whether every byte above 0x7F belongs to a well-formed UTF-8 sequence (no overlong forms,
// no surrogates, nothing beyond U+10FFFF).
bool isUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t n = 0;
        std::uint32_t c = 0;
        // C0 and C1 could begin only overlong two-byte forms, and bytes above F4 only values
        // beyond U+10FFFF, so neither counts as a lead byte.
        if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
            c = b & 0x1Fu;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            c = b & 0x0Fu;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            c = b & 0x07u;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= text.size())
                return false;
            const auto t = static_cast<std::uint8_t>(text[i + k]);
            // Accented ANSI text tends to fail here: E9 followed by a blank asks for a
            // continuation byte and finds 20 hex, and decodeSheet then falls back to the ANSI code
            // page.
            if ((t & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (t & 0x3Fu);
        }
        // The lead byte alone does not rule these out: E0 80 80 decodes to 0, an overlong form,
        // and F4 90 80 80 to 110000 hex. So the finished value is tested against the range its
        // length may hold.
        if ((n == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (n == 3 && (c < 0x10000 || c > 0x10FFFF)))
            return false;
        i += n + 1;
    }
    return true;
}

// UTF-16 code units of the given byte order, a lone last byte left out.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    std::wstring wide(bytes.size() / 2, L'\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
        // The bytes 41 00 give 0041 hex in little-endian order and 4100 in big-endian order. Going
        // through uint8_t keeps a byte above 7F from being sign-extended over the other half.
        const auto a = static_cast<std::uint8_t>(bytes[2 * i]), b = static_cast<std::uint8_t>(bytes[2 * i + 1]);
        wide[i] = wchar_t(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    return toUtf8(wide.data(), wide.size());
}

std::size_t byteOrderMarkLength(tavu::ByteOrderMark mark)
{
    using tavu::ByteOrderMark;
    switch (mark) {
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

// The sheet's bytes as UTF-8 text.
std::string decodeSheet(const std::string& bytes)
{
    using tavu::ByteOrderMark;
    // Detection looks at four bytes at most, and at fewer when the sheet is shorter than that.
    const ByteOrderMark mark = tavu::CTextFileReader::detectByteOrderMark(
        bytes.data(), std::int32_t(std::min<std::size_t>(4, bytes.size())));
    const std::string_view body = std::string_view(bytes).substr(byteOrderMarkLength(mark));
    switch (mark) {
    case ByteOrderMark::UTF8:
        return std::string(body);
    case ByteOrderMark::UTF16LittleEndian:
        return utf16ToUtf8(body, false);
    case ByteOrderMark::UTF16BigEndian:
        return utf16ToUtf8(body, true);
    default:
        break;
    }
    // Marks of other encodings are skipped and their text read as narrow text, as ever.
    return isUtf8(body) ? std::string(body) : utf8Of(body, CP_ACP);
}

// The file at path, or null when it does not open: the manager hands out a stream for a
// file it cannot open, one that is not readable.
Ref<IReadStream> openFileStream(IManager* m, IString* path, IStatusDevice* status)
{
    Ref<IReadStream> file = Ref<IReadStream>::adopt(m->CreateFileReadStream(path, 0, 0, status));
    return file && file->IsReadable() ? file : nullptr;
}

enum class SheetRead { Text, Missing, TooLarge };

// text is set only together with the answer Text; the other two leave it as it was.
SheetRead readSheet(IManager* m, IString* path, IStatusDevice* status, std::string& text)
{
    Ref<IReadStream> file = openFileStream(m, path, status);
    if (!file)
        return SheetRead::Missing;
    const std::uint64_t size = file->GetSize();
    // The size is tested before the buffer is made, so a large file that is no sheet is not read
    // into memory. 16384 bytes still pass, 16385 do not.
    if (size > kMaxCueSheetBytes)
        return SheetRead::TooLarge;
    std::string bytes(std::size_t(size), '\0');
    // An empty file skips the read and passes as empty text, which ParseCueSheet later refuses for
    // want of a TRACK line. A read that comes short counts like a file that does not open.
    if (size && !file->ReadExact(bytes.data(), std::uint32_t(size)))
        return SheetRead::Missing;
    text = decodeSheet(bytes);
    return SheetRead::Text;
}

// Each non-empty line with its number; a carriage return and line feed end one line.
template <class F> void forEachLine(const std::string& text, F&& f)
{
    std::size_t begin = 0;
    std::int32_t number = 1;
    while (begin < text.size()) {
        std::size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string::npos)
            end = text.size();
        // A false from f ends the walk, which is how a refusal stops the reading at its line.
        // Empty lines are not handed over but are still counted, so that the reported numbers
        // match the sheet as an editor shows it.
        if (end > begin && !f(number, std::string_view(text).substr(begin, end - begin)))
            return;
        begin = end + 1;
        if (end < text.size() && text[end] == '\r' && begin < text.size() && text[begin] == '\n')
            ++begin;
        ++number;
    }
}

bool isBlank(char c)
{
    // Line ends are not in the set, because forEachLine has already cut them off.
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The next blank-delimited word of s, which moves past it.
std::string_view nextWord(std::string_view& s)
{
    // After this an empty word means that nothing but blanks was left; flagsLine uses that as its
    // end of loop.
    s = trimmed(s);
    std::size_t n = 0;
    while (n < s.size() && !isBlank(s[n]))
        ++n;
    const std::string_view word = s.substr(0, n);
    s.remove_prefix(n);
    return word;
}

char upper(char c)
{
    // Only the 26 ASCII letters change, so neither the locale nor the bytes of a UTF-8 sequence
    // play a part in the comparisons.
    return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

bool equalsCaseless(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> names)
{
    for (std::string_view n : names)
        if (equalsCaseless(word, n))
            return true;
    return false;
}

bool allDigits(std::string_view s)
{
    for (const char c : s)
        if (c < '0' || c > '9')
            return false;
    // Empty text has no character that could fail the loop, so it is refused here; a time such as
    // 1::2 fails through this.
    return !s.empty();
}

// The value of one to max digits.
std::optional<std::int32_t> smallNumber(std::string_view digits, std::size_t max)
{
    // The callers pass 9 at most as max, and 999999999 still fits a signed 32-bit number, so the
    // sum below cannot overflow.
    if (!allDigits(digits) || digits.size() > max)
        return std::nullopt;
    std::int32_t v = 0;
    for (const char c : digits)
        v = v * 10 + (c - '0');
    return v;
}

// mm:ss:ff in frames: minutes of up to three digits, seconds below 60, frames below 75.
std::optional<std::int64_t> framesOf(std::string_view time)
{
    const std::size_t a = time.find(':');
    // Without a first colon b takes over npos, so the one test below catches a missing first and a
    // missing second colon.
    const std::size_t b = a == std::string_view::npos ? a : time.find(':', a + 1);
    if (b == std::string_view::npos)
        return std::nullopt;
    const auto mm = smallNumber(time.substr(0, a), 3);
    const auto ss = smallNumber(time.substr(a + 1, b - a - 1), 2);
    const auto ff = smallNumber(time.substr(b + 1), 9);
    if (!mm || !ss || !ff || *ss >= 60 || *ff >= kFramesPerSecond)
        return std::nullopt;
    // 01:02:03 is (1 * 60 + 2) * 75 + 3 = 4653 frames. The largest time, 999:59:74, gives 4499999.
    return (std::int64_t(*mm) * 60 + *ss) * kFramesPerSecond + *ff;
}

enum class FileKind { Binary, Motorola, Audio };

std::optional<FileKind> kindOf(std::string_view type)
{
    // A FILE line without a type is taken as binary data, the plainest case, instead of being
    // refused.
    if (type.empty() || isOneOf(type, {"BINARY", "BIN"}))
        return FileKind::Binary;
    if (equalsCaseless(type, "MOTOROLA"))
        return FileKind::Motorola;
    if (isOneOf(type, {"WAVE", "MP3", "WMA", "OGG", "OPUS", "APE", "FLAC"}))
        return FileKind::Audio;
    return std::nullopt;
}

struct TrackType {
    std::int32_t mode;
    std::int32_t sectorBytes;
};

// The track types the reader takes; "/" or "\" between mode and size, blanks removed.
std::optional<TrackType> trackTypeOf(std::string word)
{
    // word is the function's own copy, so it can be brought to the table's spelling in place:
    // mode2\2352 becomes MODE2/2352.
    for (char& c : word)
        c = c == '\\' ? '/' : upper(c);
    // AUDIO is written without a size and has the full raw sector. The CDI types below share the
    // mode of MODE2, so later steps need no case for them.
    if (word == "AUDIO")
        return TrackType{track_type::Audio, kRawBlockBytes};
    const struct {
        const char* name;
        TrackType type;
    } known[] = {
        {"MODE1/2048", {track_type::Mode1, 2048}}, {"MODE1/2352", {track_type::Mode1, 2352}},
        {"MODE2/2048", {track_type::Mode2, 2048}}, {"MODE2/2336", {track_type::Mode2, 2336}},
        {"MODE2/2352", {track_type::Mode2, 2352}}, {"CDI/2336", {track_type::Mode2, 2336}},
        {"CDI/2352", {track_type::Mode2, 2352}},
    };
    for (const auto& k : known)
        if (word == k.name)
            return k.type;
    return std::nullopt;
}

// The TRACK line's type with the blanks around its "/" taken out.
std::string typeWord(std::string_view rest)
{
    std::string joined;
    rest = trimmed(rest);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (isBlank(rest[i])) {
            std::size_t j = i;
            while (j < rest.size() && isBlank(rest[j]))
                ++j;
            // In "MODE1 / 2048" the blanks touch the slash on one side or the other and are
            // dropped, giving MODE1/2048. In "AUDIO x" they do not, and the type ends there.
            const bool nearSlash = (!joined.empty() && (joined.back() == '/' || joined.back() == '\\')) ||
                                   (j < rest.size() && (rest[j] == '/' || rest[j] == '\\'));
            if (!nearSlash)
                break;
            // The loop's own ++i then lands on the first character after the blanks.
            i = j - 1;
            continue;
        }
        joined += rest[i];
    }
    return joined;
}

std::string timeText(std::int64_t frames)
{
    char text[32];
    // The reverse of framesOf: 4653 frames print as 01:02:03.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(frames / (60 * kFramesPerSecond)),
                  int(frames / kFramesPerSecond % 60), int(frames % kFramesPerSecond));
    return text;
}

std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

std::string trackText(std::int32_t number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

// An INDEX line's time in its file.
struct Mark {
    // An index into files_; it does not change when the layout reads the file's times on the
    // sheet's time line.
    std::int32_t file = -1;
    std::int64_t frames = 0;  // as written
    std::int32_t line = 0;
    std::int32_t index = 0;
};

struct SheetFile {
    std::string name;  // as written
    std::int32_t line;
    Ref<IReadStream> stream;
    std::int64_t bytes = 0;
    std::int64_t frames = 0;  // sectors it gives, a padded last audio sector included
    std::int64_t start = 0;   // its first sector among the sectors of all files
};

struct SheetTrack {
    std::int32_t number = 0;
    std::int32_t mode = 0;
    std::int32_t sectorBytes = 0;
    // The bits of the track's control field: 4 is set for a data track, and a FLAGS line may add
    // 1, 2 and 8.
    std::int32_t control = 0;
    std::int32_t line = 0;
    std::optional<Mark> index0, index1;
    std::int64_t pregap = 0, postgap = 0;  // generated sectors
    // Tells a written PREGAP 00:00:00 from no PREGAP at all. For a first track without INDEX 00
    // the former generates no sectors, the latter 150.
    bool hasPregap = false;
    // Needs at least one of the two marks. finish() turns away a track without INDEX 01 before the
    // layout calls this.
    Mark first() const { return index0 ? *index0 : *index1; }
};

// Sectors of one file that belong to one track: [frameStart, frameEnd) of the file, from
// byte byteStart on, in sectors of the track's size; bytes short of the last sector are
// zeros (audio) added after the file's end.
struct Region {
    std::int32_t file;
    std::int32_t track;
    std::int64_t frameStart, frameEnd;
    std::int64_t byteStart;
    std::int64_t padding = 0;
};

struct Refusal {
    // 0 when the refusal concerns the sheet as a whole and not one of its lines.
    std::int32_t line;
    std::string text;
};

// One read of a sheet.
class SheetReader {
public:
    SheetReader(IManager* m, IStatusDevice* status, IString* path) : m_(m), status_(status)
    {
        const std::wstring wide = path->GetW() ? path->GetW() : L"";
        const std::size_t slash = wide.find_last_of(L"\\/");
        // D:\a\disc.cue gives the folder D:\a, without the slash that besideSheet puts back. A
        // path with no slash leaves folder_ empty, and the names then stand as written.
        folder_ = slash == std::wstring::npos ? std::wstring() : wide.substr(0, slash);
        defaultBin_ = wide;
        // Setting bit 0x20 lowers an ASCII capital, so .CUE and .Cue are cut off as well: disc.CUE
        // leads to disc.bin, while disc.txt, which has another ending, leads to disc.txt.bin.
        const bool cue = wide.size() >= 4 && wide[wide.size() - 4] == L'.' &&
                         (wide[wide.size() - 3] | 0x20) == L'c' && (wide[wide.size() - 2] | 0x20) == L'u' &&
                         (wide[wide.size() - 1] | 0x20) == L'e';
        if (cue)
            defaultBin_.resize(wide.size() - 4);
        defaultBin_ += L".bin";
    }

    bool line(std::int32_t number, std::string_view text)
    {
        // refuse() and at() take the line from here, so it is set before any handler runs.
        lineNumber_ = number;
        std::string_view rest = text;
        // nextWord leaves in rest what follows the keyword, and the handlers split that
        // themselves. When one answers false it has recorded a refusal, and the sheet is read no
        // further.
        const std::string_view keyword = nextWord(rest);
        if (equalsCaseless(keyword, "FILE"))
            return fileLine(rest);
        if (equalsCaseless(keyword, "TRACK"))
            return trackLine(rest);
        if (equalsCaseless(keyword, "INDEX"))
            return indexLine(rest);
        if (equalsCaseless(keyword, "PREGAP") || equalsCaseless(keyword, "POSTGAP"))
            return gapLine(rest, equalsCaseless(keyword, "PREGAP"));
        if (equalsCaseless(keyword, "FLAGS"))
            return flagsLine(rest);
        if (equalsCaseless(keyword, "CATALOG"))
            return codeLine(rest, "CATALOG", isCatalog);
        if (equalsCaseless(keyword, "ISRC"))
            return codeLine(rest, "ISRC", isIsrc);
        if (equalsCaseless(keyword, "REM"))
            return remLine(rest);
        // TITLE, PERFORMER, CDTEXTFILE and the rest: the image carries none of them.
        return true;
    }

    ISessionedDiscImage* finish()
    {
        if (refusal_)
            return nullptr;
        // The layout starts with track 0 as the owner of the first sectors, so there has to be
        // one.
        if (tracks_.empty())
            return refuseAt(0, "the sheet has no TRACK line"), nullptr;
        // Both first() and build() dereference index1, so its presence is settled before either
        // runs. An INDEX 01 also proves that there is a FILE, since indexLine refuses a mark
        // without one.
        for (const SheetTrack& t : tracks_)
            if (!t.index1)
                return refuseAt(t.line, "track " + trackText(t.number) + " has no INDEX 01"), nullptr;
        if (!layOut())
            return nullptr;
        return build();
    }

    // Sends the refusal, if there is one; it is also the last error.
    void report()
    {
        if (!refusal_)
            return;
        const std::wstring wide = toWide(refusal_->text, CP_UTF8);
        Ref<IString> text = Ref<IString>::adopt(m_->CreateStringW(wide.c_str(), std::int32_t(wide.size())));
        reportMessage(status_, kReportContext1, kRefusalContext2, MessageId::CueSheetRefused,
                      {{"LINE", PropertyType::Int, std::uint32_t(refusal_->line)},
                       {"TEXT", PropertyType::Interface,
                        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(text.get()))}});
    }

    void refuseAt(std::int32_t line, std::string text)
    {
        // A later refusal does not replace the first, so the report names the place where reading
        // stopped.
        if (!refusal_)
            refusal_ = Refusal{line, std::move(text)};
    }

private:
    bool refuse(std::string text)
    {
        // While the sheet is read this is the current line. layOut and build set lineNumber_ again
        // to the line they are judging before they refuse.
        refuseAt(lineNumber_, std::move(text));
        return false;
    }

    // A plain message that leaves the last error alone.
    void notice(const std::string& text)
    {
        // The filter is asked first, so that a message nobody wants costs no string and no
        // property set.
        if (!status_ || status_->IsFiltered(MessageId::PlainMessage))
            return;
        const std::wstring wide = toWide(text, CP_UTF8);
        Ref<IString> s = Ref<IString>::adopt(m_->CreateStringW(wide.c_str(), std::int32_t(wide.size())));
        Ref<IProperties> props = Ref<IProperties>::adopt(status_->CreateProperties());
        if (!s || !props)
            return;
        props->SetProperty("MESSAGE", static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(s.get())),
                           static_cast<std::int32_t>(PropertyType::Interface));
        status_->Message(kReportContext1, kNoticeContext2, MessageId::PlainMessage, props.get());
    }

    std::string at() const { return "line " + std::to_string(lineNumber_) + ": "; }

    bool fileLine(std::string_view rest)
    {
        rest = trimmed(rest);
        std::string_view name, type;
        if (!rest.empty() && rest.front() == '"') {
            rest.remove_prefix(1);
            // Without a closing quote the name runs to the end of the line and the type stays
            // empty, which kindOf takes as binary.
            const std::size_t close = rest.find('"');
            name = rest.substr(0, close);
            rest = close == std::string_view::npos ? std::string_view() : rest.substr(close + 1);
            type = nextWord(rest);
        } else {
            // The type is the last word; a name of several words needs no quotes.
            const std::size_t blank = rest.find_last_of(" \t\v\f");
            if (blank == std::string_view::npos) {
                name = rest;
            } else {
                // In "FILE my disc.bin BINARY" the last blank splits off BINARY and leaves the
                // name "my disc.bin".
                name = trimmed(rest.substr(0, blank));
                type = rest.substr(blank + 1);
            }
        }
        if (name.empty())
            return refuse("FILE names no file");
        const std::optional<FileKind> kind = kindOf(type);
        if (!kind)
            return refuse(std::string(type) + " is not a file type the reader takes");
        SheetFile file{std::string(name), lineNumber_, nullptr};
        // The file is opened while its line is read, so one that is missing is refused at this
        // line. files_ does not hold it yet, which is how openFile learns whether it is the
        // sheet's first.
        file.stream = openFile(*kind, file.name, files_.empty());
        if (!file.stream)
            return false;
        // The size is that of the stream, which for an audio file means the CD audio made from it
        // and not the bytes on disk.
        file.bytes = std::int64_t(file.stream->GetSize());
        files_.push_back(std::move(file));
        return true;
    }

    bool trackLine(std::string_view rest)
    {
        const std::string_view number = nextWord(rest);
        const std::optional<std::int32_t> n = smallNumber(number, 2);
        if (!n)
            return refuse(std::string(number) + " is not a track number");
        const std::string type = typeWord(rest);
        const std::optional<TrackType> t = trackTypeOf(type);
        if (!t) {
            if (type.empty())
                return refuse("TRACK " + std::string(number) + " has no mode");
            return refuse(type + " is not a mode and sector size the reader takes");
        }
        SheetTrack track;
        // TRACK 00 gets its place in the sheet as its number: after two other tracks it becomes 3.
        track.number = *n == 0 ? std::int32_t(tracks_.size()) + 1 : *n;
        track.mode = t->mode;
        track.sectorBytes = t->sectorBytes;
        track.control = t->mode == track_type::Audio ? 0 : 4;
        track.line = lineNumber_;
        tracks_.push_back(track);
        return true;
    }

    bool indexLine(std::string_view rest)
    {
        const std::string_view number = nextWord(rest);
        const std::string_view time = nextWord(rest);
        const std::optional<std::int32_t> n = smallNumber(number, 2);
        if (!n)
            return refuse(std::string(number) + " is not an index number");
        const std::optional<std::int64_t> frames = framesOf(time);
        if (!frames)
            return refuse(std::string(time) + " is not a time mm:ss:ff");
        if (tracks_.empty())
            return refuse("INDEX before any TRACK");
        if (files_.empty())
            return refuse("INDEX before any FILE");
        SheetTrack& t = tracks_.back();
        // A mark belongs to the last FILE seen so far, so the file numbers never go down from one
        // mark to the next. The layout relies on that order when it hands sectors to the tracks.
        const Mark mark{std::int32_t(files_.size()) - 1, *frames, lineNumber_, *n};
        if (*n == 0) {
            // INDEX 00 begins the track's sectors and so has to come before INDEX 01. The two may
            // lie in different files when a FILE line stands between them.
            if (t.index0 || t.index1)
                return refuse("INDEX 00 after another INDEX 00 or INDEX 01 of track " + trackText(t.number));
            t.index0 = mark;
        } else if (*n == 1) {
            if (t.index1)
                return refuse("a second INDEX 01 for track " + trackText(t.number));
            t.index1 = mark;
        }
        // Later indexes mark places within the track, which the image does not carry.
        return true;
    }

    bool gapLine(std::string_view rest, bool pregap)
    {
        const std::string_view time = nextWord(rest);
        const std::optional<std::int64_t> frames = framesOf(time);
        if (!frames)
            return refuse(std::string(time) + " is not a time mm:ss:ff");
        if (tracks_.empty())
            return refuse(std::string(pregap ? "PREGAP" : "POSTGAP") + " before any TRACK");
        SheetTrack& t = tracks_.back();
        if (pregap) {
            // A PREGAP may still follow an INDEX 00; its zero sectors then go before those that
            // the file holds from INDEX 00 on.
            if (t.index1)
                return refuse("PREGAP after the INDEX 01 of track " + trackText(t.number));
            t.pregap = *frames;
            t.hasPregap = true;
        } else {
            t.postgap = *frames;
        }
        return true;
    }

    bool flagsLine(std::string_view rest)
    {
        if (tracks_.empty()) {
            notice(at() + "FLAGS before any TRACK are ignored");
            return true;
        }
        SheetTrack& t = tracks_.back();
        // Flags are added to the bits from the TRACK line and take none away, so the data bit
        // survives. An unknown flag is told and passed over, since the sheet can be read without
        // it.
        for (std::string_view flag = nextWord(rest); !flag.empty(); flag = nextWord(rest)) {
            if (equalsCaseless(flag, "PRE"))
                t.control |= 0x1;
            else if (equalsCaseless(flag, "DCP"))
                t.control |= 0x2;
            else if (equalsCaseless(flag, "4CH"))
                t.control |= 0x8;
            else if (!equalsCaseless(flag, "SCMS"))  // no control bit carries it
                notice(at() + "the flag " + std::string(flag) + " is not known and is ignored");
        }
        return true;
    }

    static bool isCatalog(std::string_view code) { return code.size() == 13 && allDigits(code); }

    static bool isIsrc(std::string_view code)
    {
        if (code.size() != 12)
            return false;
        // Five letters or digits and then seven digits, with no hyphens: AB1C21234567 passes.
        for (std::size_t i = 0; i < 5; ++i) {
            const char c = upper(code[i]);
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
                return false;
        }
        return allDigits(code.substr(5));
    }

    // The image carries neither number; a malformed one is only pointed out.
    bool codeLine(std::string_view rest, const char* keyword, bool (*valid)(std::string_view))
    {
        std::string_view code = trimmed(rest);
        // The length test keeps a lone quote mark from being taken for both the opening and the
        // closing one.
        if (code.size() >= 2 && code.front() == '"' && code.back() == '"')
            code = code.substr(1, code.size() - 2);
        if (!valid(code))
            notice(at() + std::string(keyword) + " " + std::string(trimmed(rest)) + " is malformed and ignored");
        return true;
    }

    bool remLine(std::string_view rest)
    {
        if (!equalsCaseless(nextWord(rest), "SESSION"))
            return true;
        const std::string_view number = nextWord(rest);
        const std::optional<std::int32_t> n = smallNumber(number, 2);
        // REM SESSION 01 passes, and so does a word that is not a number of one or two digits.
        // From 02 on the sheet is refused, because build() makes a single session and would run
        // the others into it.
        if (n && *n > 1)
            return refuse("REM SESSION " + std::string(number) +
                          ": the sheet has several sessions, and the reader makes one");
        return true;
    }

    static bool exists(const std::wstring& path)
    {
        const DWORD a = GetFileAttributesW(ToLongPath(path).c_str());
        // A folder that happens to bear the name does not count as the file.
        return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
    }

    std::wstring besideSheet(const std::wstring& name) const
    {
        // A name with a drive letter already says where it lies; putting the sheet's folder before
        // it would give no valid path.
        if ((name.size() > 1 && name[1] == L':') || folder_.empty())
            return name;
        const wchar_t last = folder_.back();
        // For C:\disc.cue folder_ is C: alone. The added backslash makes C:\a.bin of it, where
        // C:a.bin would mean the drive's current folder.
        return folder_ + (last == L'\\' || last == L'/' ? L"" : L"\\") + name;
    }

    // The FILE as written, then its last path component beside the sheet, then (the first
    // FILE of binary data only) the sheet's own name with ".bin". The candidates are looked
    // at without opening them, so that those that are missing report nothing.
    Ref<IReadStream> openFile(FileKind kind, const std::string& name, bool first)
    {
        const std::wstring wide = toWide(name, CP_UTF8);
        std::vector<std::wstring> candidates{besideSheet(wide)};
        const std::size_t slash = wide.find_last_of(L"\\/");
        // The name rip\disc.bin adds disc.bin beside the sheet, for files that were moved
        // together. A name without a slash would only repeat the first candidate, and one that
        // ends in a slash has nothing left to try.
        if (slash != std::wstring::npos && slash + 1 < wide.size())
            candidates.push_back(besideSheet(wide.substr(slash + 1)));
        if (first && kind != FileKind::Audio)
            candidates.push_back(defaultBin_);
        std::size_t found = 0;
        while (found < candidates.size() && !exists(candidates[found]))
            ++found;
        if (found == candidates.size()) {
            Ref<IString> written = Ref<IString>::adopt(m_->CreateStringW(wide.c_str(), std::int32_t(wide.size())));
            // This tells the failure as a file error with the name as written. The refusal that
            // follows ties it to the sheet's line and is sent later by report().
            reportMessage(status_, kFileContext1, kFileContext2, MessageId::FileIoError,
                          {{"FILENAME", PropertyType::Interface,
                            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(written.get()))},
                           {"LASTERROR", PropertyType::Int, kFileNotFound}});
            refuse("the file " + quoted(name) + " does not open");
            return nullptr;
        }
        const std::wstring& path = candidates[found];
        Ref<IString> pathString = Ref<IString>::adopt(m_->CreateStringW(path.c_str(), std::int32_t(path.size())));
        Ref<IReadStream> stream;
        if (pathString && kind == FileKind::Audio) {
            Ref<IString> url = Ref<IString>::adopt(m_->PathToFileUrl(pathString.get()));
            // The audio call takes a URL instead of a path. Its stream is treated from here on
            // like a file of raw audio sectors.
            stream = url ? Ref<IReadStream>::adopt(ORBX_Audio_CreateCDAudioStream(url.get(), status_)) : nullptr;
        } else if (pathString) {
            stream = openFileStream(m_, pathString.get(), status_);
            if (stream && kind == FileKind::Motorola)
                stream = Ref<IReadStream>::adopt(new CByteSwappedReadStream(stream.get()));
        }
        if (!stream) {
            refuse("the file " + quoted(name) + " does not open" +
                   (kind == FileKind::Audio ? " as audio" : ""));
            return nullptr;
        }
        // Candidate 0 is the name as written, so a higher index means that a substitute was
        // opened, and the user is told which.
        if (found > 0)
            notice(at() + "the file " + quoted(name) + " is not there; " + quoted(toUtf8(path.data(), path.size())) +
                   " is read in its place");
        return stream;
    }

    // Works out each file's sectors and the regions of the tracks in them. A FILE's times
    // count from its own start; a FILE whose times do not fit it so but fit the sheet's one
    // time line (counted over all files before it) is read on that line.
    bool layOut()
    {
        std::int32_t owner = 0;  // the track of a file's sectors before its first mark
        std::int64_t start = 0;
        for (std::int32_t f = 0; f < std::int32_t(files_.size()); ++f) {
            files_[f].start = start;
            std::vector<Region> regions;
            std::int32_t endOwner = owner;
            // The file's own start is tried first, so a file that fits both readings is read that
            // way. After a file of 1000 sectors, a mark at 00:14:00 (1050) lies beyond a file of
            // 800 sectors, but counted on the time line it is sector 50 of it.
            std::optional<Refusal> relative = cut(f, 0, owner, regions, endOwner);
            // For file 0 both readings count from 0, so a second attempt would change nothing.
            if (relative && f > 0) {
                std::vector<Region> onTimeLine;
                std::int32_t timeLineOwner = owner;
                if (!cut(f, start, owner, onTimeLine, timeLineOwner)) {
                    relative.reset();
                    // Replaces whatever the failed attempt left in regions before it met the mark
                    // that did not fit.
                    regions = std::move(onTimeLine);
                    endOwner = timeLineOwner;
                    shifts_.push_back(start);
                }
            }
            // When neither reading fits, the user sees the refusal of the first one, worded for
            // times that count from the file's start.
            if (relative) {
                refuseAt(relative->line, std::move(relative->text));
                return false;
            }
            // Keeps shifts_ at one entry per file, whichever reading was taken; absolute() looks
            // the shift up by file number.
            if (shifts_.size() == std::size_t(f))
                shifts_.push_back(0);
            noticeLeftOver(f, regions);
            files_[f].frames = regions.empty() ? 0 : regions.back().frameEnd;
            start += files_[f].frames;
            // The track that owns the end of this file also owns the next one up to the first mark
            // there that begins a track. This serves sheets that put INDEX 00 at the end of one
            // FILE and INDEX 01 at 00:00:00 of the next.
            owner = endOwner;
            regions_.insert(regions_.end(), regions.begin(), regions.end());
        }
        // The tracks' marks, in sectors of all files, follow each other.
        std::int64_t previous = -1;
        // cut() compares the marks that begin tracks within one file. This pass also sets INDEX 01
        // against the mark before it, and marks of different files against each other.
        for (std::size_t k = 0; k < tracks_.size(); ++k) {
            const SheetTrack& t = tracks_[k];
            for (const std::optional<Mark>& m : {t.index0, t.index1}) {
                if (!m)
                    continue;
                const std::int64_t p = absolute(*m);
                // Equal places are accepted for an INDEX 01 on its own INDEX 00, which is an empty
                // pregap. A new track on the spot of the mark before it is refused, because the
                // earlier track would have no sectors from its INDEX 01 on.
                if (p < previous || (p == previous && (m->index == 0 || !t.index0))) {
                    lineNumber_ = m->line;
                    return refuse("INDEX " + trackText(m->index) + " " + timeText(m->frames) +
                                  " lies before the index before it");
                }
                previous = p;
            }
        }
        return true;
    }

    // For a file that starts at sector 1000, a mark at 50 with shift 0 and a mark at 1050 with
    // shift 1000 both give 1050.
    std::int64_t absolute(const Mark& m) const { return files_[m.file].start + m.frames - shifts_[m.file]; }

    // The regions of file f when its times count from shift; the refusal when they do not
    // fit the file.
    std::optional<Refusal> cut(std::int32_t f, std::int64_t shift, std::int32_t owner, std::vector<Region>& regions,
                               std::int32_t& endOwner) const
    {
        const SheetFile& file = files_[f];
        // The same place in sectors and in bytes. The two advance together but not in a fixed
        // ratio, since tracks of one file may differ in sector size.
        std::int64_t frame = 0, byte = 0;
        auto beyond = [&](const Mark& m, const std::string& why) {
            return Refusal{m.line, "INDEX " + trackText(m.index) + " " + timeText(m.frames) + " " + why + " " +
                                       quoted(file.name)};
        };
        std::vector<const Mark*> inFile;
        for (std::int32_t k = 0; k < std::int32_t(tracks_.size()); ++k) {
            const SheetTrack& t = tracks_[k];
            for (const std::optional<Mark>* m : {&t.index0, &t.index1})
                if (*m && (*m)->file == f)
                    inFile.push_back(&**m);
            // Ownership changes at a track's first mark. An INDEX 01 that follows an INDEX 00
            // splits no region and is only checked against the file's bounds below.
            const Mark first = tracks_[k].first();
            if (first.file != f)
                continue;
            const std::int64_t at = first.frames - shift;
            if (at < frame)
                return beyond(first, at < 0 ? "lies before the start of" : "lies before the index before it in");
            // A mark exactly at frame makes no region, so a file that begins with a new track
            // gives nothing to the track before.
            if (at > frame) {
                regions.push_back(Region{f, owner, frame, at, byte});
                // The size is that of the stretch's owner, not of the track that begins here: 100
                // sectors of MODE1/2048 before an audio track move byte on by 204800.
                byte += (at - frame) * tracks_[owner].sectorBytes;
            }
            // A mark exactly at the file's end passes this test, but no sector follows it, so the
            // check after the tail refuses it.
            if (byte > file.bytes)
                return beyond(first, "lies beyond the end of");
            frame = at;
            owner = k;
        }
        const std::int32_t size = tracks_[owner].sectorBytes;
        const std::int64_t left = file.bytes - byte;
        std::int64_t tail = left / size, padding = 0;
        // With 5000 bytes left, an audio track gets two sectors and a third made of the last 296
        // bytes and 2056 zeros. A data track gets the whole sectors only, since a data sector
        // filled up with zeros would not be a valid one.
        if (left % size && tracks_[owner].mode == track_type::Audio) {
            ++tail;
            padding = size - left % size;
        }
        if (tail > 0) {
            regions.push_back(Region{f, owner, frame, frame + tail, byte, padding});
        }
        // The file's length in sectors is known only once the tail is counted, so the marks are
        // held against it here. A mark needs a sector of its own, hence >= and not >.
        for (const Mark* m : inFile)
            if (m->frames - shift < 0 || m->frames - shift >= frame + tail)
                return beyond(*m, "lies beyond the end of");
        // Set on success only, so a failed attempt leaves the caller's value as it was.
        endOwner = owner;
        return std::nullopt;
    }

    void noticeLeftOver(std::int32_t f, const std::vector<Region>& regions)
    {
        if (regions.empty())
            return;
        const Region& last = regions.back();
        const std::int32_t size = tracks_[last.track].sectorBytes;
        // The padding was not in the file and is taken off again: three audio sectors less 2056
        // bytes are the 5000 bytes that were there, and nothing is told. For a data track the
        // difference is the cut-off sector.
        const std::int64_t used = last.byteStart + (last.frameEnd - last.frameStart) * size - last.padding;
        if (files_[f].bytes > used) {
            lineNumber_ = files_[f].line;
            notice(at() + quoted(files_[f].name) + " ends " + std::to_string(files_[f].bytes - used) +
                   " bytes into a sector of track " + trackText(tracks_[last.track].number) + "; they are left out");
        }
    }

    Ref<IReadStream> zeros(std::int64_t sectors)
    {
        // Generated sectors are made at the raw size at once, so they go into the session without
        // a conversion, whatever the track's mode.
        return Ref<IReadStream>::adopt(m_->CreateNullStream(std::uint64_t(sectors) * kRawBlockBytes, status_));
    }

    bool append(Ref<IReadStream> piece)
    {
        // The stream-making calls hand their result here unchecked, so this is where a null from
        // one of them becomes a refusal.
        if (!piece)
            return refuse("the library could not make the track's data stream");
        sections_.push_back(std::move(piece));
        return true;
    }

    // The raw sectors of one region.
    bool appendRegion(const Region& r, SectorFormat format)
    {
        const SheetTrack& t = tracks_[r.track];
        // Covers the bytes that the file really has. The padding follows as a stream of its own,
        // because a section cannot read zeros from beyond the file's end.
        const std::int64_t bytes = (r.frameEnd - r.frameStart) * t.sectorBytes - r.padding;
        Ref<IReadStream> section = Ref<IReadStream>::adopt(m_->CreateSectionedReadStream(
            files_[r.file].stream.get(), std::uint64_t(r.byteStart), std::uint64_t(bytes), status_));
        if (section && r.padding) {
            Ref<IReadStream> pad = Ref<IReadStream>::adopt(m_->CreateNullStream(std::uint64_t(r.padding), status_));
            IReadStream* parts[] = {section.get(), pad.get()};
            section = pad ? Ref<IReadStream>::adopt(m_->CreateConcatReadStream(parts, 2, status_)) : nullptr;
        }
        // Sectors of 2048 or 2336 bytes are brought to the raw form, and 2352-byte ones pass as
        // they are. This is done region by region, since neighbours in one file may differ in
        // format.
        if (section && t.sectorBytes != kRawBlockBytes)
            section = Ref<IReadStream>::adopt(
                CreateTrackStreamInFormat(section.get(), format, read_mode::Raw, false, status_));
        return append(std::move(section));
    }

    ISessionedDiscImage* build()
    {
        Ref<CSessionDesc_Impl> descriptor = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl);
        descriptor->SetReadMode(read_mode::Raw);
        descriptor->SetTrackCount(std::uint32_t(tracks_.size()));
        std::int64_t disc = 0;  // sectors of the session data so far
        // Runs through regions_ once for the whole session. That works because layOut appends the
        // regions in track order.
        std::size_t region = 0;
        for (std::size_t k = 0; k < tracks_.size(); ++k) {
            const SheetTrack& t = tracks_[k];
            lineNumber_ = t.line;
            const auto i = std::uint32_t(k);
            const SectorFormat format = GetSectorFormatFromBlockSize(t.sectorBytes, t.mode);
            if (format == sector_format::RawUnknown)
                return refuse("track " + trackText(t.number) + " has a mode and sector size of no sector format"), nullptr;
            // The first track's pregap that no file holds: PREGAP when given, else the
            // standard two seconds unless the sheet places an INDEX 00 for it.
            const std::int64_t generated = k == 0 ? (t.hasPregap ? t.pregap : t.index0 ? 0 : kFirstPregap) : t.pregap;
            // Taken before the generated sectors are counted, which makes them part of the pregap
            // set below.
            const std::int64_t regionStart = disc;
            if (generated > 0 && !append(zeros(generated)))
                return nullptr;
            disc += generated;
            // The first track's regions begin at the start of file 0, so sectors before its first
            // mark count as its pregap. A later track's begin at its first mark: with INDEX 00 at
            // 10000 and INDEX 01 at 10150, INDEX 01 lies 150 sectors into the regions.
            const std::int64_t fileFirst = k == 0 ? 0 : absolute(t.first());
            const std::int64_t index1 = disc + absolute(*t.index1) - fileFirst;
            for (; region < regions_.size() && regions_[region].track == std::int32_t(k); ++region) {
                const Region& r = regions_[region];
                if (!appendRegion(r, format))
                    return nullptr;
                disc += r.frameEnd - r.frameStart;
            }
            if (t.postgap > 0 && !append(zeros(t.postgap)))
                return nullptr;
            disc += t.postgap;
            // Counts from INDEX 01 to the end of the postgap; the pregap is left out and set on
            // its own.
            const std::int64_t length = disc - index1;
            if (length < 1)
                return refuse("track " + trackText(t.number) + " has no sectors from its INDEX 01 on"), nullptr;
            // The sums are kept in 64 bits and tested here, before the casts below narrow them to
            // 32.
            if (index1 - kFirstPregap > INT32_MAX || disc > INT32_MAX)
                return refuse("track " + trackText(t.number) + " lies beyond the addresses of a disc"), nullptr;
            descriptor->SetTrackNumber(i, t.number);
            descriptor->SetTrackMode(i, t.mode);
            descriptor->SetControl(i, t.control);
            descriptor->SetSectorFormat(i, format);
            // Sector 150 of the session data is address 0, so a first track with the standard
            // pregap gets start 0 and pregap 150.
            descriptor->SetTrackStart(i, std::int32_t(index1 - kFirstPregap));
            descriptor->SetPregap(i, std::int32_t(index1 - regionStart));
            descriptor->SetTrackLength(i, std::int32_t(length));
        }
        if (!descriptor->IsValidRawLayout())
            return refuse("the tracks do not make one layout"), nullptr;
        std::vector<IReadStream*> pieces;
        pieces.reserve(sections_.size());
        // pieces holds bare pointers; sections_ keeps the references alive while the joined stream
        // is made.
        for (const Ref<IReadStream>& s : sections_)
            pieces.push_back(s.get());
        Ref<IReadStream> whole = Ref<IReadStream>::adopt(
            m_->CreateConcatReadStream(pieces.data(), std::uint32_t(pieces.size()), status_));
        Ref<IBlockReadStream> blocks =
            whole ? Ref<IBlockReadStream>::adopt(m_->CreateNormal2BlockStream(whole.get(), kRawBlockBytes, status_))
                  : nullptr;
        // Also catches a joined stream that could not be made, as blocks is null then too.
        if (!blocks)
            return refuse("the library could not make the session's data stream"), nullptr;
        Ref<ISessionData> session = Ref<ISessionData>::adopt(new CSessionData_Impl(descriptor.get(), blocks.get()));
        Ref<CSessionedDiscImage_Impl> image = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl);
        Ref<IDiscImageVerifier> verifier =
            Ref<IDiscImageVerifier>::adopt(image->CreateVerifier(session.get(), 1.0, nullptr));
        image->AddSession(session.get(), verifier.get());
        // Hands the image's reference over to the caller; returning the bare pointer would let
        // image release it on the way out.
        return image.detach();
    }

    IManager* m_;
    IStatusDevice* status_;
    std::wstring folder_;
    std::wstring defaultBin_;
    std::int32_t lineNumber_ = 0;
    std::optional<Refusal> refusal_;
    std::vector<SheetFile> files_;
    std::vector<SheetTrack> tracks_;
    std::vector<std::int64_t> shifts_;  // per file: 0, or its start on the sheet's time line
    std::vector<Region> regions_;
    std::vector<Ref<IReadStream>> sections_;
};

} // namespace

bool ProbeCueSheet(IString* path)
{
    Ref<IManager> m = manager();
    if (!m || !path)
        return false;
    std::string text;
    // A file that does not open, comes short or is too large is simply no sheet here, and the null
    // status leaves the reason unreported.
    if (readSheet(m.get(), path, nullptr, text) != SheetRead::Text)
        return false;
    // Looser than the reader's FILE line: no blank needed after the word.
    RegExPtr file(regex::CreateRegEx(LR"re(^\s*FILE\s*"?([^"]*)"?\s*(\w*))re", kCaseless));
    bool found = false;
    forEachLine(text, [&](std::int32_t, std::string_view line) {
        // The walk goes on while nothing has matched and ends at the first FILE line.
        found = file->match(std::string(line));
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
    std::string text;
    const SheetRead read = readSheet(m.get(), path, device.get(), text);
    if (read == SheetRead::Missing)
        return nullptr;  // the file stream has said why
    SheetReader reader(m.get(), device.get(), path);
    if (read == SheetRead::TooLarge) {
        // No single line is at fault, so the refusal carries 0. It goes through a reader so that
        // it is sent in the same form as the others.
        reader.refuseAt(0, "the sheet holds more than " + std::to_string(kMaxCueSheetBytes) + " bytes");
        reader.report();
        return nullptr;
    }
    // Stops at the first refused line; files named further down are then not opened.
    forEachLine(text, [&](std::int32_t number, std::string_view line) { return reader.line(number, line); });
    // Runs also after a refused line and gives null then. report() follows in both cases and does
    // nothing when there is no refusal.
    ISessionedDiscImage* image = reader.finish();
    reader.report();
    return image;
}

} // namespace orbx
