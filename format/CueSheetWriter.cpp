// Saving one session as a CUE sheet and its BIN file.
#include "format/CueSheetFile.h"

#include "core/FilePathFunctions.h"
#include "orbx/IManager.h"
#include "orbx/IMultiWriteStreamCreator.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "core/Win32.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "disc/SectorFormat.h"
#include "format/CRawSectorEncodingStream.h"
#include "image/CSessionDesc_Impl.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionedDiscImage.h"
#include "core/ProjectManager.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"
#include "orbx/IThreadedReadStream.h"
#include "orbx/IWriteStream.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace orbx {

namespace {

constexpr std::int32_t kRawBlockBytes = 2352;
constexpr std::uint32_t kByteStreamBlocks = 256;
constexpr std::uint32_t kReadAheadBytes = 4 << 20;
// A copy step moves one percent of the BIN, between these bounds: a large BIN goes in large
// writes, a small one still reports each percent and is polled for an abort as often.
constexpr std::uint32_t kMinCopyBlocks = 10;
constexpr std::uint32_t kMaxCopyBytes = 1 << 20;
constexpr std::int32_t kProgressPhase = 5;
constexpr std::int32_t kAbortPoll = 21;
constexpr std::uint32_t kCreateAnew = 1;
constexpr std::int32_t kFramesPerMinute = 4500;
constexpr std::int32_t kFramesPerSecond = 75;
constexpr std::int32_t kPreEmphasis = 0x1;
constexpr std::int32_t kCopyPermitted = 0x2;
constexpr std::int32_t kFourChannels = 0x8;
const char kUtf8Mark[] = "\xEF\xBB\xBF";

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

std::wstring lowerAscii(std::wstring text)
{
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c + (L'a' - L'A'));
    return text;
}

bool endsWith(const std::wstring& text, const wchar_t* tail)
{
    const std::wstring t(tail);
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

// A BIN position as the sheet writes it: minutes (three digits from 100 on), seconds, frames.
std::string msf(std::int32_t blocks)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", blocks / kFramesPerMinute,
                  (blocks % kFramesPerMinute) / kFramesPerSecond, blocks % kFramesPerSecond);
    return text;
}

// The BIN's file name as the sheet names it: in the ANSI code page, or in UTF-8 (utf8 set)
// when that page cannot spell it.
std::string binNameOf(const std::wstring& binPath, bool& utf8)
{
    const std::wstring name = binPath.substr(binPath.find_last_of(L"\\/") + 1);
    utf8 = false;
    if (name.empty())
        return {};
    BOOL lost = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), int(name.size()), nullptr, 0, nullptr,
                                &lost);
    const UINT page = n > 0 && !lost ? CP_ACP : CP_UTF8;
    utf8 = page == CP_UTF8;
    n = WideCharToMultiByte(page, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, name.data(), int(name.size()), nullptr, 0,
                            nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(page, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, name.data(), int(name.size()), out.data(), n,
                            nullptr, nullptr);
    return out;
}

// The sheet for the BIN named binName; times count from the first track's start, so that
// they are positions in the BIN. Empty when a time would fall before the BIN's start.
std::string sheetText(ISessionDescriptor& d, const std::string& binName, bool utf8)
{
    std::string text = std::string(utf8 ? kUtf8Mark : "") + "FILE \"" + binName + "\" BINARY\n";
    const std::int32_t origin = d.GetTrackStart(0);
    char line[64];
    for (std::int32_t i = 0; i < d.GetTrackCount(); ++i) {
        if (d.GetTrackMode(i) == track_type::Audio)
            std::snprintf(line, sizeof line, "  TRACK %02d AUDIO\n", d.GetTrackNumber(i));
        else
            std::snprintf(line, sizeof line, "  TRACK %02d MODE%d/%d\n", d.GetTrackNumber(i), d.GetTrackMode(i),
                          d.GetBlockSize());
        text += line;
        // The control bits a sheet can name; the data bit comes with the mode.
        const std::int32_t control = d.GetControl(i);
        if (control & (kCopyPermitted | kFourChannels | kPreEmphasis)) {
            text += "    FLAGS";
            if (control & kCopyPermitted)
                text += " DCP";
            if (control & kFourChannels)
                text += " 4CH";
            if (control & kPreEmphasis)
                text += " PRE";
            text += "\n";
        }
        const std::int64_t start = std::int64_t(d.GetTrackStart(i)) - origin;
        const std::int64_t pregapStart = start - d.GetPregap(i);
        if (i > 0 && d.GetPregap(i) > 0) {
            if (pregapStart < 0 || pregapStart > INT32_MAX)
                return {};
            text += "    INDEX 00 " + msf(std::int32_t(pregapStart)) + "\n";
        }
        if (start < 0 || start > INT32_MAX)
            return {};
        text += "    INDEX 01 " + msf(std::int32_t(start)) + "\n";
    }
    return text;
}

// One output file, written under a temporary name beside its target and moved over the
// target only by commit.
class PendingFile {
public:
    PendingFile(IManager* m, IMultiWriteStreamCreator* creator, const std::wstring& target, IStatusDevice* status)
        : creator_(creator), target_(target)
    {
        const std::wstring temporary = target + L".tmp";
        Ref<IString> path = Ref<IString>::adopt(m->CreateStringW(temporary.c_str(), std::int32_t(temporary.size())));
        url_ = path ? Ref<IString>::adopt(m->PathToFileUrl(path.get())) : nullptr;
        if (url_)
            stream_ = Ref<IWriteStream>::adopt(creator_->CreateWriteStream(url_.get(), kCreateAnew, status));
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() { discard(); }

    IWriteStream* stream() const { return stream_.get(); }

    bool close()
    {
        const bool closed = stream_ && stream_->Close() && !stream_->HasFailed();
        stream_.reset();
        return closed;
    }

    bool commit()
    {
        if (!url_)
            return false;
        const bool moved = MoveFileExW(ToLongPath(target_ + L".tmp").c_str(), ToLongPath(target_).c_str(),
                                       MOVEFILE_REPLACE_EXISTING) != 0;
        if (moved)
            url_.reset();
        return moved;
    }

    // Deletes what was written; the target stays as it was.
    void discard()
    {
        stream_.reset();
        if (url_)
            creator_->DeleteUrl(url_.get());
        url_.reset();
    }

private:
    IMultiWriteStreamCreator* creator_;
    std::wstring target_;
    Ref<IString> url_;
    Ref<IWriteStream> stream_;
};

bool skipBytes(IReadStream* stream, std::uint64_t bytes)
{
    while (bytes > 0) {
        const auto step = std::uint32_t(std::min<std::uint64_t>(bytes, 0x40000000u));
        if (!stream->Skip(step))
            return false;
        bytes -= step;
    }
    return true;
}

// Copies the stream's whole blocks into out; written counts the bytes, reported holds the
// percentage reported last. False on a read or write failure or an abort.
bool copyBlocks(IThreadedReadStream* in, IWriteStream* out, std::uint32_t blockSize, IStatusDevice* status,
                std::int32_t& reported, std::uint64_t& written)
{
    const std::uint64_t size = in->GetSize();
    const std::uint64_t left = size - std::min(size, in->GetPosition());
    const std::uint64_t most = std::max<std::uint64_t>(kMinCopyBlocks, kMaxCopyBytes / blockSize);
    const std::uint64_t blocksPerStep = std::clamp<std::uint64_t>(left / 100 / blockSize, kMinCopyBlocks, most);
    std::vector<std::uint8_t> buffer(std::size_t(blocksPerStep * blockSize));
    while (!in->IsEOF() && !in->HasFailed() && !out->HasFailed()) {
        const std::uint32_t got = in->Read(buffer.data(), std::uint32_t(buffer.size()));
        const std::uint32_t blocks = got / blockSize;
        if (status->IsAborted(kAbortPoll) || in->HasFailed())
            return false;
        const auto percent = std::int32_t(size ? in->GetPosition() * 100 / size : 100);
        if (percent > reported) {
            reported = percent;
            status->SetProgress(kProgressPhase, percent);
        }
        if (blocks && !out->WriteExact(buffer.data(), blocks * blockSize))
            return false;
        written += std::uint64_t(blocks) * blockSize;
        if (got < buffer.size())
            break;
    }
    return !in->HasFailed() && !out->HasFailed();
}

} // namespace

bool WriteCueSheet(IString* path, ISessionedDiscImage* image, IStatusDevice* status)
{
    Ref<IManager> m = manager();
    if (!m || !path || !path->GetW() || !image || image->GetSessionCount() != 1)
        return false;
    Ref<IStatusDevice> device = statusOrDefault(status);
    Ref<ISessionData> session = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<ISessionDescriptor> descriptor = session ? Ref<ISessionDescriptor>::adopt(session->GetDescriptor()) : nullptr;
    Ref<IBlockReadStream> blocks = session ? Ref<IBlockReadStream>::adopt(session->GetStream()) : nullptr;
    if (!descriptor || !blocks || descriptor->GetTrackCount() < 1)
        return false;
    Ref<CSessionDesc_Impl> layout = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl(*descriptor));
    const std::int32_t blockSize = layout->GetBlockSize();
    const std::int32_t pregap = layout->GetPregap(0), leadIn = layout->GetLeadInLength();
    if (blockSize <= 0 || pregap < 0 || leadIn < 0)
        return false;

    // Names: the lower-cased path with ".cue" and ".bin"; a path that already ends in ".cue"
    // names the sheet as it stands.
    const std::wstring given = path->GetW();
    const std::wstring lowered = lowerAscii(given);
    const bool hasCue = endsWith(lowered, L".cue");
    const std::wstring stem = hasCue ? lowered.substr(0, lowered.size() - 4) : lowered;
    const std::wstring sheetPath = hasCue ? given : stem + L".cue";
    const std::wstring binPath = stem + L".bin";
    bool utf8 = false;
    const std::string binName = binNameOf(binPath, utf8);
    if (binName.empty())
        return false;
    const std::string sheet = sheetText(*layout, binName, utf8);
    if (sheet.empty())
        return false;

    // The BIN begins at the first track's start: the lead-in and the first pregap stay out.
    // Its raw data sectors are completed below the read-ahead, so that the EDC and parity are
    // computed on the filler's thread while this one writes.
    const bool raw = blockSize == kRawBlockBytes;
    const std::uint64_t binStart = std::uint64_t(leadIn) + std::uint64_t(pregap);
    Ref<IBlockReadStream> sectors =
        raw ? Ref<IBlockReadStream>::adopt(
                  new CRawSectorEncodingStream(blocks.get(), *layout->GetLayout(), layout->GetTrackStart(0), binStart))
            : blocks;
    // Sectors that can be read into any memory go straight into the read-ahead's ring, whole
    // blocks at a time; only the blocks that its fill steps cut pass through the byte stream's
    // one-block buffer. Each sector is copied once less.
    const std::uint32_t byteStreamBlocks =
        queryAs<IBlockReadStream>(sectors.get(), kBlockSourceTakesAnyBuffer) ? 1 : kByteStreamBlocks;
    Ref<IReadStream> bytes =
        Ref<IReadStream>::adopt(m->CreateBlock2NormalReadStream(sectors.get(), byteStreamBlocks, device.get()));
    Ref<IThreadedReadStream> ahead =
        bytes ? Ref<IThreadedReadStream>::adopt(m->CreateThreadBufferedReadStream(
                    bytes.get(), std::max(1u, kReadAheadBytes / std::uint32_t(blockSize)) * std::uint32_t(blockSize),
                    device.get()))
              : nullptr;
    Ref<IMultiWriteStreamCreator> creator = queryAs<IMultiWriteStreamCreator>(m.get(), iid::MultiWriteStreamCreator);
    if (!ahead || !creator)
        return false;

    PendingFile sheetFile(m.get(), creator.get(), sheetPath, device.get());
    PendingFile binFile(m.get(), creator.get(), binPath, device.get());
    if (!sheetFile.stream() || !binFile.stream())
        return false;
    if (!sheetFile.stream()->WriteExact(sheet.data(), std::uint32_t(sheet.size())) || !sheetFile.close())
        return false;

    if (!skipBytes(ahead.get(), binStart * std::uint64_t(blockSize)))
        return false;
    const std::uint64_t remaining = ahead->GetSize() - std::min(ahead->GetSize(), ahead->GetPosition());
    const std::uint64_t binBytes = remaining / std::uint64_t(blockSize) * std::uint64_t(blockSize);
    if (!binFile.stream()->SetSize(binBytes))
        return false;
    // A stream that ends before its size would leave zeros in the BIN sized for it.
    std::int32_t reported = -1;
    std::uint64_t written = 0;
    if (!copyBlocks(ahead.get(), binFile.stream(), std::uint32_t(blockSize), device.get(), reported, written)
        || written != binBytes)
        return false;
    ahead.reset();
    // The BIN goes in place first, then the sheet that names it.
    if (!binFile.close() || !binFile.commit() || !sheetFile.commit())
        return false;
    if (reported < 100)
        device->SetProgress(kProgressPhase, 100);
    return true;
}

} // namespace orbx
