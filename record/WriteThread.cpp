#include "record/WriteThread.h"

#include "core/CBoostPriority.h"
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/InterfaceNumbers.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "orbx/IRADisc.h"
#include "orbx/IBufferingFragmentedDiscImage.h"
#include "orbx/IDiscImageFragment.h"
#include "orbx/IFragmentedDiscImage.h"
#include "orbx/ISessionDescriptor.h"
#include "orbx/IBlockReadStream.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/IMemoryManager.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace orbx {

namespace {

// Messages of the write; each goes out with origin 1 and the kind given.
enum : std::int32_t {
    kRecordingStarted = 37,
    kWritingTrack = 40,
    kFragmentStarted = 76,
    kChunkWritten = 36,
    kUserAborted = -56,
    kAverageSpeed = 72,
    kWritingLeadOut = 41,
    kResettingDevice = 60,
    kRecordingCompleted = 38,
};
constexpr std::int32_t kOrigin = 1;
constexpr std::int32_t kKindClosing = 0, kKindError = 1, kKindStatus = 2;

// Progress goes out on channel 1, the speed on channel 0, and the abort is polled on 1.
constexpr std::int32_t kProgressChannel = 1, kSpeedChannel = 0;
constexpr std::uint32_t kHighPriorityClass = 0x80;
constexpr std::int32_t kThreadPriorityHighest = 2;
constexpr std::int64_t kSpeedReportMicros = 500000;
// The average speed counts at least this many seconds, however short the write was.
constexpr double kAverageFloorSeconds = 100.0;
constexpr std::int64_t kFramesPerMinute = 4500, kFramesPerSecond = 75;

// Fragment kind bits: an abort lets a fragment with bit 0 finish, and one with bit 1 lets the
// write go on after it.
constexpr std::int32_t kFinishOnAbort = 1, kContinueAfterAbort = 2;

void send(IStatusDevice* sd, std::int32_t kind, std::int32_t id, std::initializer_list<MessageParameter> parameters = {})
{
    reportMessage(sd, kOrigin, kind, id, parameters);
}

MessageParameter intParameter(const char* name, std::int64_t value)
{
    return {name, PropertyType::Int, static_cast<std::uint32_t>(value)};
}

// Memory of at least `bytes` bytes from the manager's memory manager, or from the heap when
// there is no manager.
class ChunkMemory {
public:
    explicit ChunkMemory(std::uint64_t bytes)
    {
        Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
        tavu::IMemoryManager* memory = manager ? manager->GetMemoryManager() : nullptr;
        if (memory && bytes <= 0x7FFFFFFF) {
            block_ = memory->allocate(static_cast<std::int32_t>(bytes));
            data_ = block_->getData();
        } else {
            own_.assign(bytes, 0);
            data_ = own_.data();
        }
    }
    std::uint8_t* data() const { return data_; }

private:
    tavu::P<tavu::IMemoryBlock> block_;
    std::vector<std::uint8_t> own_;
    std::uint8_t* data_ = nullptr;
};

double secondsBetween(std::int64_t fromMicros, std::int64_t toMicros)
{
    return static_cast<double>(toMicros - fromMicros) / 1e6;
}

// Whole seconds, as a wall clock of one-second steps counts them.
std::int64_t wallSeconds() { return tavu::win32::currentTimeMicros() / 1000000; }

// The speed reports of the data phase: at most one every half second, over the blocks
// written since the one before.
class SpeedReporter {
public:
    SpeedReporter(IStatusDevice* sd, std::uint64_t blockSize)
        : sd_(sd), blockSize_(blockSize), last_(tavu::win32::currentTimeMicros())
    {
    }
    void written(std::uint64_t blocks)
    {
        since_ += blocks;
        const std::int64_t now = tavu::win32::currentTimeMicros();
        if (now - last_ < kSpeedReportMicros)
            return;
        const double kbps = static_cast<double>(blockSize_ * since_) / (secondsBetween(last_, now) * 1024.0);
        if (sd_)
            sd_->SetSpeed(kSpeedChannel, static_cast<std::uint64_t>(kbps));
        since_ = 0;
        last_ = now;
    }

private:
    IStatusDevice* sd_;
    std::uint64_t blockSize_;
    std::int64_t last_;
    std::uint64_t since_ = 0;
};

// The write's state across fragments.
struct DataPhase {
    IRADisc* disc;
    IStatusDevice* sd;
    std::uint64_t blockSize;
    std::uint64_t chunk;
    std::uint64_t unit;
    std::uint8_t* memory;
    SpeedReporter speed;
    std::uint64_t totalBlocks = 0;
    std::int64_t highestEnd = 0;
    double finishedWeight = 0.0;
    bool abortSeen = false;
    bool ok = true;
};

// One fragment, chunk by chunk: the first chunk runs to the next multiple of the write unit,
// so that every later one but the last covers whole units.
void writeFragment(DataPhase& w, IDiscImageFragment* fragment)
{
    Ref<IBlockReadStream> stream = Ref<IBlockReadStream>::adopt(fragment->GetStream());
    std::int64_t a = fragment->GetStart();
    const std::int64_t blocks = stream ? static_cast<std::int64_t>(stream->GetBlockCount()) : 0;
    const std::int64_t end = a + blocks;
    const std::int32_t kind = fragment->GetKind();
    const double weight = fragment->GetWeight();
    Ref<IRAArea> area = Ref<IRAArea>::adopt(w.disc->GetArea(static_cast<std::uint64_t>(a)));
    send(w.sd, kKindStatus, kFragmentStarted, {intParameter("START", a), intParameter("END", end)});
    if (!area && a < end) {
        w.ok = false;
        return;
    }
    const std::int64_t unit = static_cast<std::int64_t>(w.unit);
    std::int64_t done = 0;
    while (a < end && w.ok) {
        std::int64_t n = static_cast<std::int64_t>(w.chunk);
        if (a % unit != 0)
            n = (a / unit + 1) * unit - a;
        if (a + n > end)
            n = end - a;
        const std::uint64_t got = stream->Read(w.memory, static_cast<std::uint64_t>(n));
        // A buffered fragment whose copy fails delivers nothing without failing: a short read
        // fails the write as a failed one does. The chunk still goes out either way.
        const bool readFailed = stream->HasFailed() || got != static_cast<std::uint64_t>(n) * w.blockSize;
        const bool wrote = area->Write(static_cast<std::uint64_t>(a), w.memory, static_cast<std::uint64_t>(n));
        w.ok = w.ok && !readFailed && wrote;
        w.highestEnd = std::max(w.highestEnd, a + n);
        w.totalBlocks += static_cast<std::uint64_t>(n);
        done += n;
        w.speed.written(static_cast<std::uint64_t>(n));
        send(w.sd, kKindStatus, kChunkWritten, {intParameter("BLOCKS", n)});
        if (w.sd) {
            const double share = static_cast<double>(done) / static_cast<double>(blocks) * weight;
            w.sd->SetProgress(kProgressChannel, static_cast<std::int32_t>((share + w.finishedWeight) * 100.0));
            if (w.sd->IsAborted(kProgressChannel)) {
                if (!(kind & kFinishOnAbort)) {
                    send(w.sd, kKindError, kUserAborted);
                    w.ok = false;
                } else {
                    w.abortSeen = true;
                }
            }
        }
        a += n;
    }
    w.finishedWeight += weight;
    // A remembered abort is checked again at the end of every later fragment.
    if (w.abortSeen && !(kind & kContinueAfterAbort)) {
        send(w.sd, kKindError, kUserAborted);
        w.ok = false;
    }
}

// Zero blocks from PaddingStart to the area's end, one write unit at a time.
bool padAreaEnd(IRADisc* disc, std::uint64_t blockSize, std::uint64_t chunk, std::uint8_t* chunkMemory,
                std::int64_t highestEnd)
{
    Ref<IRAArea> area = queryAs<IRAArea>(disc, iid::RAArea);
    if (!area)
        return true;
    const std::int64_t u = static_cast<std::int64_t>(area->GetBlockingFactor());
    const std::int64_t e = static_cast<std::int64_t>(area->GetRAEnd());
    if (u < 1)
        return true;
    // The chunk memory holds a transfer; a write unit larger than that gets memory of its own.
    std::unique_ptr<ChunkMemory> own;
    std::uint8_t* zeroes = chunkMemory;
    if (static_cast<std::uint64_t>(u) > chunk) {
        own = std::make_unique<ChunkMemory>(static_cast<std::uint64_t>(u) * blockSize);
        zeroes = own->data();
    }
    std::memset(zeroes, 0, static_cast<std::size_t>(static_cast<std::uint64_t>(u) * blockSize));
    bool ok = true;
    for (std::int64_t p = PaddingStart(e, u, highestEnd); p < e && ok; p += u) {
        const std::int64_t n = p + u >= e ? e - p : u;
        ok = area->Write(static_cast<std::uint64_t>(p), zeroes, static_cast<std::uint64_t>(n));
    }
    return ok;
}

constexpr std::int32_t kDvdPlusRw = 8;

} // namespace

std::int64_t PaddingStart(std::int64_t end, std::int64_t unit, std::int64_t highestWritten)
{
    if (unit < 1)
        return end;
    return std::max((end - 257) / unit * unit, highestWritten);
}

bool RunWriteThread(WriteThreadContext& context)
{
    CBoostPriority boost(kHighPriorityClass, kThreadPriorityHighest);
    Ref<IStatusDevice> sd(context.statusDevice);
    Ref<IFragmentedDiscImage> image(context.image);
    Ref<ISessionDescriptor> descriptor(context.descriptor);
    Ref<IRADisc> disc(context.disc);
    if (!image || !descriptor || !disc)
        return false;

    send(sd.get(), kKindStatus, kRecordingStarted, {intParameter("DT", context.discType)});
    if (!disc->Open(ra_mode::kWrite))
        return false;

    const std::int64_t length = descriptor->GetTrackLength(0);
    const std::int64_t predicted = descriptor->GetTrackStart(0);
    Ref<IRAArea> first = Ref<IRAArea>::adopt(disc->GetArea(static_cast<std::uint64_t>(predicted)));
    const std::int64_t actual = first ? static_cast<std::int64_t>(first->GetRAStart()) : 0;
    first.reset();
    send(sd.get(), kKindStatus, kWritingTrack,
         {intParameter("TRACK", descriptor->GetTrackNumber(0)), intParameter("PREDICTED_START", predicted),
          intParameter("ACTUAL_START", actual), intParameter("LENGTH", length),
          intParameter("MINUTES", length / kFramesPerMinute),
          intParameter("SECONDS", length % kFramesPerMinute / kFramesPerSecond),
          intParameter("FRAMES", length % kFramesPerMinute % kFramesPerSecond)});

    const std::uint64_t blockSize = disc->GetRABlockSize();
    const std::uint64_t chunk = disc->GetMaxTransferBlocks();
    const std::uint64_t unit = disc->GetBlockingFactor();
    const std::int64_t startSeconds = wallSeconds();
    // A geometry without blocks would never advance: the write fails before its data phase.
    const bool geometry = blockSize != 0 && chunk != 0 && unit != 0 && chunk * blockSize <= 0x7FFFFFFFu;
    auto memory = std::make_unique<ChunkMemory>(geometry ? chunk * blockSize : 0);
    DataPhase w{disc.get(), sd.get(), blockSize, chunk, unit, memory->data(), SpeedReporter(sd.get(), blockSize)};
    w.ok = geometry;

    while (w.ok && image->Next(-1) == kNextAdvanced) {
        Ref<IDiscImageFragment> fragment = Ref<IDiscImageFragment>::adopt(image->GetCurrentFragment());
        if (!fragment) {
            w.ok = false;
            break;
        }
        writeFragment(w, fragment.get());
    }

    const double seconds = std::max(kAverageFloorSeconds, static_cast<double>(wallSeconds() - startSeconds));
    send(sd.get(), kKindStatus, kAverageSpeed,
         {intParameter("WSPEED", static_cast<std::int32_t>(static_cast<double>(blockSize * w.totalBlocks) /
                                                           (seconds * 1024.0))),
          intParameter("DT", context.discType)});

    if (w.ok && !(context.discType == kDvdPlusRw && context.padAreaEnd == 0))
        w.ok = padAreaEnd(disc.get(), blockSize, chunk, memory->data(), w.highestEnd);
    memory.reset();
    send(sd.get(), kKindStatus, w.ok ? kWritingLeadOut : kResettingDevice);

    if (!disc->Close())
        return false;
    send(sd.get(), kKindClosing, kRecordingCompleted);
    return w.ok;
}

unsigned __stdcall WriteThreadEntry(void* argument)
{
    auto* context = static_cast<WriteThreadContext*>(argument);
    try {
        context->result = RunWriteThread(*context);
    } catch (...) {
        context->result = false;
    }
    if (context->readAhead) {
        for (;;) {
            context->readAhead->Stop();
            if (context->fillEnded)
                break;
            tavu::win32::sleep(1);
        }
    }
    return 0;
}

} // namespace orbx
