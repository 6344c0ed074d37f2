// The quick scan: the formats come from the first picture and audio packs near the start,
// the duration from the pack times there and in a window at the end.
#include "video/svcdmpeg/CMPEGAnalyzer.h"

#include "fs/svcdmpeg/CStreamTable.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"
#include "fs/svcdmpeg/PackParsing.h"

#include "orbx/IReadStream.h"

#include <algorithm>
#include <limits>

namespace svcdmpeg {

namespace {

constexpr std::uint64_t kBlock = CMPEGAnalyzer::BlockSize;
// Start codes are searched this far at the start, and the end window has this size at first.
constexpr std::uint64_t kWindow = 70 * kBlock;
// An end window that finds no pack moves back, growing by this much while below the cap.
constexpr std::uint64_t kWindowGrowth = 100 * kBlock;
constexpr std::uint64_t kWindowCap = 1000 * kBlock;
constexpr std::uint64_t kMiB = 1048576;

bool SkipFar(orbx::IReadStream* stream, std::uint64_t bytes)
{
    while (bytes > 0) {
        const auto piece = std::uint32_t(std::min<std::uint64_t>(bytes, std::numeric_limits<std::uint32_t>::max()));
        if (!stream->Skip(piece))
            return false;
        bytes -= piece;
    }
    return true;
}

std::int32_t PackKindOf(const CPacketInfo& rec)
{
    if (rec.flags & flags::Iso11172Pack)
        return PackKindIso11172;
    if (rec.flags & flags::Iso13818Pack)
        return PackKindIso13818;
    return PackKindNone;
}

bool HasTime(const CPacketInfo& rec)
{
    return rec.kind != KindNone && rec.kind != KindEmpty && rec.kind != KindZeroBlock;
}

class QuickScan {
public:
    QuickScan(orbx::IReadStream* stream, CSourceSummary& out) : stream_(stream), out_(out) {}

    void Run()
    {
        const std::uint64_t size = stream_->GetSize();
        CPacketInfo rec;
        while (!stream_->HasFailed() && !stream_->IsEOF()) {
            rec.systemHeader.reset();
            ReadPack(&rec, stream_, limit_, buffer_, table_.get());
            if (atEnd_) {
                if (!HasTime(rec)) {
                    if (!firstAfterSeek_ || !StepBack(size))
                        break;
                    continue;
                }
                firstAfterSeek_ = false;
            }
            if (HasTime(rec)) {
                minTime_ = std::min(minTime_, rec.time);
                maxTime_ = std::max(maxTime_, rec.time);
            }
            TakeVideo(rec);
            TakeAudio(rec);
            // At the limit itself the start-code search has nothing left to look at.
            if ((!videoFound_ || !audioFound_) && stream_->GetPosition() < kWindow)
                continue;
            if (!atEnd_ && !MoveToEnd(size))
                break;
        }
        rec.systemHeader.reset();
        // Without any pack time there is no span to tell.
        out_.duration = maxTime_ >= minTime_ ? maxTime_ - minTime_ : 0.0;
        out_.valid = videoFound_ || audioFound_;
    }

private:
    void TakeVideo(const CPacketInfo& rec)
    {
        if (videoFound_ || !rec.IsParsedVideo())
            return;
        const CVideoFields& v = rec.stream.video;
        out_.frameRate = v.frameRate;
        out_.aspect = v.aspect;
        out_.videoBitRate = v.bitRate;
        out_.width = v.width;
        out_.height = v.height;
        out_.videoPackKind = PackKindOf(rec);
        videoFound_ = v.width > 0 || v.height > 0;
    }

    void TakeAudio(const CPacketInfo& rec)
    {
        if (audioFound_ || rec.kind != KindAudio)
            return;
        // A system-header pack of an audio stream carries no audio format.
        switch (rec.audioType) {
        case AudioAC3:
            out_.audioSampleRate = rec.stream.ac3.sampleRate;
            out_.audioType = SummaryAudioType::AC3;
            break;
        case AudioLPCM:
            out_.audioSampleRate = rec.stream.lpcm.sampleRate;
            out_.audioType = SummaryAudioType::LPCM;
            break;
        case AudioMPEG:
            out_.audioBitRate = rec.stream.mpeg.bitRate;
            out_.audioSampleRate = rec.stream.mpeg.sampleRate;
            out_.audioLayer = std::int32_t(rec.stream.mpeg.layer);
            out_.audioType = SummaryAudioType::MPEG;
            break;
        default:
            return;
        }
        out_.audioPackKind = PackKindOf(rec);
        audioFound_ = true;
    }

    // Once: the rest is read from a window at the end.
    bool MoveToEnd(std::uint64_t size)
    {
        atEnd_ = true;
        window_ = kWindow;
        limit_ = size;
        const std::uint64_t at = stream_->GetPosition();
        if (size > at && size - at > kWindow)
            return SkipFar(stream_, size - kWindow - at);
        return true;
    }

    // The window held no pack: the next one lies further back and is larger, until the
    // windows have covered the last third of the source (or the last MiB of a large one).
    bool StepBack(std::uint64_t size)
    {
        if (!stream_->Rewind())
            return false;
        limit_ = limit_ > window_ ? limit_ - window_ : 0;
        if (window_ < kWindowCap)
            window_ += kWindowGrowth;
        if (limit_ * 3 <= size * 2)
            return false;
        if (size > kMiB && limit_ <= size - kMiB)
            return false;
        return SkipFar(stream_, limit_ > window_ ? limit_ - window_ : 0);
    }

    orbx::IReadStream* stream_;
    CSourceSummary& out_;
    std::unique_ptr<CStreamTable> table_ = std::make_unique<CStreamTable>();
    std::vector<std::uint8_t> buffer_;
    double minTime_ = 1e10;
    double maxTime_ = 0.0;
    std::uint64_t window_ = kWindow;
    std::uint64_t limit_ = kWindow;
    bool atEnd_ = false;
    bool videoFound_ = false;
    bool audioFound_ = false;
    bool firstAfterSeek_ = true;
};

} // namespace

bool CMPEGAnalyzer::ScanSourceInfo(orbx::IString* uri, CSourceSummary* out, orbx::IStatusDevice* status)
{
    bool videoCDTrack = false;
    auto stream = OpenSource(uri, status, &videoCDTrack);
    if (!stream)
        return false;
    *out = CSourceSummary();
    duration_ = 0.0;
    QuickScan(stream.get(), *out).Run();
    return true;
}

} // namespace svcdmpeg
