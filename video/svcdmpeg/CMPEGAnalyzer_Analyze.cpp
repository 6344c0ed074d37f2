// The full pass: every pack of the source becomes a packet record; the pass judges the gaps
// between packets, the steps of the clock and the distances of random-access points itself,
// and hands the records to the verdict.
#include "video/svcdmpeg/CMPEGAnalyzer.h"

#include "fs/svcdmpeg/CPacketReader.h"
#include "fs/svcdmpeg/CStreamTable.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"

#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/IReadStream.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

namespace svcdmpeg {

namespace {

// Video-CD packs follow each other at 75 per second: 1200 ticks of the 90 kHz clock.
constexpr double kVcdPackTicks = 1200.0;
constexpr double kClockTolerance = 0.2;
// The longest distance between random-access points; 25 frames per second allow no slack.
constexpr double kRandomAccessDistance25 = 2.0;
constexpr double kRandomAccessDistance = 2.003;

bool IsMediaKind(std::int32_t kind)
{
    return kind == KindAudio || kind == KindVideo;
}

} // namespace

class CMPEGAnalyzer::FullPass {
public:
    FullPass(CMPEGAnalyzer& a, orbx::IReadStream* stream) : a_(a), stream_(stream) {}

    // False when aborted.
    bool Run()
    {
        const std::uint64_t size = stream_->GetSize();
        const std::uint64_t blocks = size / std::uint64_t(BlockSize);
        growth_ = 100 + size / (10 * std::uint64_t(BlockSize));
        // 1.2 records a block, counted exactly: in floating point 430 x 1.2 falls short of 516.
        a_.records_.resize(RecordCount(blocks * 6 / 5 + 1));
        progressBase_ = std::int64_t(blocks) + 1;
        if (a_.packetLimit_ > 0 && a_.packetLimit_ < progressBase_)
            progressBase_ = a_.packetLimit_;
        Progress(0);

        CPacketReader reader;
        reader.Open(stream_, BlockSize, 0, table_.get());
        a_.complete_ = 1;
        std::int32_t count = 0;
        std::uint64_t previousEnd = 0;
        double lastTime = -1.0;
        bool randomAccessKnown = false;
        double lastRandomAccess = -1.0;
        bool aborted = false;
        bool ok = reader.ReadPacket(&a_.records_[0]);
        while (ok) {
            if (a_.records_.size() <= std::size_t(count) + 1)
                Grow();
            // The base is an estimate: packs shorter than a block carry the count past it.
            const std::int64_t p = std::int64_t(count) * 100 / progressBase_;
            if (p > lastProgress_) {
                Progress(std::int32_t(std::min<std::int64_t>(p, 100)));
                lastProgress_ = p;
            }
            if (a_.statusDevice_ && a_.statusDevice_->IsAborted(AbortKind)) {
                aborted = true;
                break;
            }

            const std::uint64_t offset = reader.currentPacketOffset();
            const auto length = std::uint32_t(reader.currentPacketLength());
            verdict_.CountPacketLength(length);
            if (offset > previousEnd)
                for (int t : {TargetVideoCD11, TargetVideoCD20, TargetSuperVideoCD})
                    verdict_.AddProblems(t, problem::Multiplex);

            CPacketInfo& rec = a_.records_[std::size_t(count)];
            if (rec.kind != KindEmpty && rec.kind != KindZeroBlock && rec.kind != KindNone) {
                if (rec.time < lastTime)
                    rec.flags &= ~flags::VcdStructure;
                lastTime = rec.time;
            }
            if (count > 0) {
                const double step = (rec.time - a_.records_[std::size_t(count) - 1].time) * 90000.0;
                if (std::fabs(step - kVcdPackTicks) >= kClockTolerance)
                    rec.flags &= ~flags::VcdStructure;
            }
            if (IsMediaKind(rec.kind)) {
                minTime_ = std::min(minTime_, rec.time);
                maxTime_ = std::max(maxTime_, rec.time);
            }
            if (rec.IsParsedVideo() && rec.stream.video.randomAccess) {
                const double allowed =
                    rec.stream.video.frameRate == 25.0 ? kRandomAccessDistance25 : kRandomAccessDistance;
                if (randomAccessKnown && rec.time - lastRandomAccess > allowed)
                    rec.flags &= ~flags::VcdAligned;
                randomAccessKnown = true;
                lastRandomAccess = rec.time;
            }

            ++count;
            previousEnd = offset + length;
            if (a_.packetLimit_ >= 0 && count >= a_.packetLimit_) {
                a_.complete_ = 0;
                break;
            }
            ok = reader.ReadPacket(&a_.records_[std::size_t(count)]);
        }
        // A read that failed is no end of the data: the source was read only in part.
        if (aborted || reader.sourceFailed())
            a_.complete_ = 0;
        reader.Close();
        a_.recordCount_ = count;

        // A source without a single random-access point suits no video CD at all.
        if (!randomAccessKnown && count > 0)
            a_.records_[0].flags &= ~flags::VcdAndSvcd;
        for (std::size_t i = std::size_t(count); i < a_.records_.size(); ++i)
            a_.records_[i].Zero();
        return !aborted;
    }

    void Judge()
    {
        a_.duration_ = maxTime_ >= minTime_ ? maxTime_ - minTime_ : 0.0;
        a_.streamInfos_ = CComplianceVerdict::MakeStreamInfos(*table_);
        std::vector<CMPEGStreamInfo*> byIndex(CStreamTable::Entries, nullptr);
        for (const auto& info : a_.streamInfos_)
            byIndex[std::size_t(info->index)] = info.get();
        for (std::int32_t i = 0; i < a_.recordCount_; ++i) {
            const CPacketInfo& rec = a_.records_[std::size_t(i)];
            const int index = CStreamTable::Index(rec.kind, rec.streamNumber);
            verdict_.AddPacket(CStreamTable::ValidIndex(index) ? byIndex[std::size_t(index)] : nullptr, rec);
        }
        verdict_.Finish(a_.streamInfos_);
        for (int t = 0; t < TargetCount; ++t) {
            a_.problems_[t] = verdict_.problems.bits[t];
            a_.severity_[t] = verdict_.severity[t];
        }
        Progress(100);
    }

private:
    void Progress(std::int32_t value)
    {
        if (a_.statusDevice_)
            a_.statusDevice_->SetProgress(ProgressKind, value);
    }

    // The records move to a larger array; the table's pointers to them move along.
    void Grow()
    {
        std::vector<CPacketInfo>& records = a_.records_;
        std::vector<CPacketInfo> larger;
        const std::size_t count = RecordCount(records.size() + growth_);
        larger.reserve(count);
        for (CPacketInfo& rec : records)
            larger.push_back(std::move(rec));
        larger.resize(count);
        const CPacketInfo* oldBegin = records.data();
        const CPacketInfo* oldEnd = oldBegin + records.size();
        auto move = [&](CPacketInfo*& p) {
            if (p && std::less_equal<const CPacketInfo*>()(oldBegin, p) && std::less<const CPacketInfo*>()(p, oldEnd))
                p = larger.data() + (p - oldBegin);
        };
        for (CStreamState* half : {table_->current, table_->saved})
            for (int i = 0; i < CStreamTable::Entries; ++i) {
                move(half[i].last);
                move(half[i].previous);
            }
        records.swap(larger);
    }

    // Every pack of the source gets a record: more records than this process can hold
    // (a source of a terabyte) is a shortage of memory like any other.
    std::size_t RecordCount(std::uint64_t count) const
    {
        if (count > a_.records_.max_size())
            throw std::bad_alloc();
        return std::size_t(count);
    }

    CMPEGAnalyzer& a_;
    orbx::IReadStream* stream_;
    std::unique_ptr<CStreamTable> table_ = std::make_unique<CStreamTable>();
    CComplianceVerdict verdict_;
    std::uint64_t growth_ = 0;
    std::int64_t progressBase_ = 1;
    std::int64_t lastProgress_ = 0;
    double minTime_ = 1e10;
    double maxTime_ = 0.0;
};

bool CMPEGAnalyzer::Analyze(orbx::IString* uri, orbx::IStatusDevice* status)
{
    if (recordCount_ > 0 || !streamInfos_.empty())
        throw std::logic_error("svcdmpeg::CMPEGAnalyzer::Analyze: the records of the last pass are still held");
    complete_ = 0;
    bool videoCDTrack = false;
    auto stream = OpenSource(uri, status, &videoCDTrack);
    if (!stream)
        return false;
    statusDevice_ = status ? orbx::Ref<orbx::IStatusDevice>(status)
                           : orbx::queryAs<orbx::IStatusDevice>(manager_.get(), orbx::iid::StatusDevice);
    videoCDTrack_ = videoCDTrack;
    for (int t = 0; t < TargetCount; ++t) {
        problems_[t] = 0;
        severity_[t] = 0;
    }
    duration_ = 0.0;

    FullPass pass(*this, stream.get());
    const bool finished = pass.Run();
    stream.reset();
    if (!finished) {
        Clear();
        return false;
    }
    pass.Judge();
    return true;
}

} // namespace svcdmpeg
