// Session writing: one open session of a disc layout goes to the disc as one stream
// (session-at-once) or track by track (track-at-once). Either way its data become the sources
// of the drive's transfer buffer, the buffer is pre-filled, the media driver frames the write
// and the block-write thread moves the blocks.
#include "disc/CCDWriter_Impl.h"

#include "orbx/IBuffer.h"
#include "orbx/IManager.h"
#include "orbx/InterfaceNumbers.h"
#include "core/DiscType.h"
#include "core/MessageReport.h"
#include "orbx/Ref.h"
#include "device/SenseInfo.h"
#include "orbx/ICDR.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"
#include "driver/DriverContext.h"
#include "driver/RecordingCommands.h"
#include "orbx/WriteOptions.h"
#include "orbx/IReadStream.h"

#include <utility>

namespace orbx {

namespace {

constexpr std::int32_t kOrigin = 1;
constexpr std::int32_t kLevelError = 1, kLevelStatus = 2, kLevelDetail = 3;
constexpr std::int32_t kRecordingStarted = 37, kPreBuffering = 39, kWritingTrack = 40, kWritingLeadOut = 41,
                       kResettingDevice = 60, kWritingLeadIn = 65, kWritingData = 66, kPreBufferingDone = 75,
                       kPreBufferingFailed = -66, kOpenSessionFailed = -68, kOpenTrackFailed = -69,
                       kCloseTrackFailed = -70, kCloseSessionFailed = -71;
constexpr std::uint32_t kPreFillChannel = 9;
constexpr std::int32_t kCloseProgressChannel = 27;
constexpr std::int64_t kFramesPerMinute = 4500, kFramesPerSecond = 75;

MessageParameter intParameter(const char* name, std::int64_t value)
{
    return {name, PropertyType::Int, static_cast<std::uint32_t>(value)};
}

// What "EndSAO" and "EndTAO" report while the drive closes the session.
void reportCloseProgress(void* statusDevice, double percent)
{
    static_cast<IStatusDevice*>(statusDevice)->SetProgress(kCloseProgressChannel, static_cast<std::int32_t>(percent));
}

// A failed media operation's message with the sense of the drive's last command.
void reportWithSense(IStatusDevice* sd, DriverContext* context, const MediaDriver& driver, std::int32_t id)
{
    SenseInfo sense;
    if (driver.getSenseInfo)
        driver.getSenseInfo(context, &sense);
    reportMessage(sd, kOrigin, kLevelError, id,
                  {intParameter("SENSEKEY", sense.key), intParameter("ASC", sense.asc), intParameter("ASCQ", sense.ascq)});
}

// The buffer's memory stays resident from the pre-fill to the end of its session or track.
class LockedBuffer {
public:
    explicit LockedBuffer(IBuffer* buffer) : buffer_(Ref<IBuffer>::adopt(buffer)) {}
    LockedBuffer(const LockedBuffer&) = delete;
    LockedBuffer& operator=(const LockedBuffer&) = delete;
    ~LockedBuffer()
    {
        if (locked_)
            buffer_->UnlockMemory();
    }
    IBuffer* get() const { return buffer_.get(); }
    explicit operator bool() const { return static_cast<bool>(buffer_); }
    // The pre-fill locks it.
    IBuffer* toPreFill()
    {
        locked_ = true;
        return buffer_.get();
    }

private:
    Ref<IBuffer> buffer_;
    bool locked_ = false;
};

} // namespace

// An unreadable stretch of the data becomes zeros on the disc unless the host asked for the
// data as they are.
bool CCDWriter_Impl::queueSource(IBuffer* buffer, IReadStream* data, const WriteOptions* options)
{
    Ref<IReadStream> source = Ref<IReadStream>::adopt(data);
    if (!options->noErrorFill && manager_) {
        Ref<IReadStream> zeros = Ref<IReadStream>::adopt(manager_->CreateNullStream(source->GetSize(), statusDevice()));
        if (!zeros)
            return false;
        source = Ref<IReadStream>::adopt(manager_->CreateBackupOnErrorStream(source.get(), zeros.get(), 0, statusDevice()));
        if (!source)
            return false;
    }
    return buffer->AddReadStream(source.get(), BufferSourceFlags::BlockAligned);
}

bool CCDWriter_Impl::preFill(IBuffer* buffer, std::int32_t level)
{
    reportMessage(statusDevice(), kOrigin, level, kPreBuffering, {});
    buffer->LockMemory();
    if (!buffer->Fill(nullptr, kPreFillChannel)) {
        reportMessage(statusDevice(), kOrigin, kLevelError, kPreBufferingFailed, {});
        return false;
    }
    reportMessage(statusDevice(), kOrigin, kLevelStatus, kPreBufferingDone, {});
    return true;
}

CCDWriter_Impl::SessionBufferCache::~SessionBufferCache()
{
    if (!drive.writingDisc_)
        if (IBuffer* buffer = std::exchange(drive.writeBuffer_, nullptr))
            buffer->Release();
}

bool CCDWriter_Impl::WriteSessionSAO(ICDR* disc, std::int32_t sessionIndex, const WriteOptions* options)
{
    Hold hold(*this);
    SessionBufferCache cache{*this};
    if (!disc || !options || !context_)
        return false;
    Ref<ISession> session = Ref<ISession>::adopt(disc->GetSession(sessionIndex));
    if (!session)
        return false;
    const std::int32_t discType = GetDiscTypeOf(disc);
    MediaOpTable* t = table(discType);
    if (!t)
        return false;
    LockedBuffer buffer(GetWriteBuffer(discType, options->bufferBytes, session->GetReadModeBlockSize(options->readMode)));
    if (!buffer)
        return false;
    IReadStream* data = session->CreateReadStream(options->readMode);
    if (!data || !queueSource(buffer.get(), data, options))
        return false;
    if (!preFill(buffer.toPreFill(), kLevelDetail))
        return false;

    IStatusDevice* sd = statusDevice();
    auto start = static_cast<std::uint32_t>(session->GetStart());
    recording_ = true;
    reportMessage(sd, kOrigin, kLevelStatus, kRecordingStarted,
                  {intParameter("SIMULATION", options->simulate), intParameter("DT", discType)});
    const std::int64_t length = session->GetLength();
    reportMessage(sd, kOrigin, kLevelStatus, kWritingTrack,
                  {intParameter("TRACK", 1), intParameter("PREDICTED_START", session->GetStart()),
                   intParameter("ACTUAL_START", start), intParameter("LENGTH", length),
                   intParameter("MINUTES", length / kFramesPerMinute),
                   intParameter("SECONDS", length % kFramesPerMinute / kFramesPerSecond),
                   intParameter("FRAMES", length % kFramesPerMinute % kFramesPerSecond)});
    reportMessage(sd, kOrigin, kLevelStatus, kWritingLeadIn, {intParameter("SESSION", session->GetNumber())});

    MediaObject* object = media(discType);
    bool ok = false;
    if (!t->beginSao || !t->beginSao(object, session.get(), options)) {
        reportWithSense(sd, context_, driver_, kOpenSessionFailed);
    } else {
        reportMessage(sd, kOrigin, kLevelStatus, kWritingData, {});
        const std::uint32_t unit = t->getBlockingFactor ? t->getBlockingFactor(object) : 1;
        ok = WriteBlocks(discType, unit, &start, buffer.get());
    }
    reportMessage(sd, kOrigin, kLevelStatus, ok ? kWritingLeadOut : kResettingDevice, {});
    if (ok) {
        // The close is what commits the data: its failure fails the session.
        if (t->endSao && !t->endSao(object, session.get(), reportCloseProgress, sd)) {
            reportWithSense(sd, context_, driver_, kCloseSessionFailed);
            ok = false;
        }
    } else if (discTypeCategory(discType) == DiscCategory::CD) {
        // A CD written at once holds the session's contents in its lead-in, written before the
        // first track: nothing is left to keep open, and the drive's own end of the session is
        // what takes it out of the state the cue sheet put it in. Its answer does not count (the
        // failure has its report).
        if (t->endSao)
            t->endSao(object, session.get(), reportCloseProgress, sd);
    } else {
        // The close of any other medium would close the track, the session or the disc over
        // data that never came whole, and a write-once disc could take no other: the drive only
        // writes out what it holds.
        EndFailedWrite(context_);
    }
    return ok;
}

bool CCDWriter_Impl::WriteSessionTAO(ICDR* disc, std::int32_t sessionIndex, const WriteOptions* options)
{
    Hold hold(*this);
    SessionBufferCache cache{*this};
    if (!disc || !options || !context_)
        return false;
    Ref<ISession> session = Ref<ISession>::adopt(disc->GetSession(sessionIndex));
    if (!session)
        return false;
    const bool lastSession = sessionIndex + 1 == disc->GetSessionCount();
    IStatusDevice* sd = statusDevice();
    std::int32_t discType = GetDiscTypeOf(disc);
    MediaOpTable* t = table(discType);
    if (!t || !t->beginTao || !t->beginTao(media(discType), session.get(), options))
        return false;

    bool ok = true;
    std::uint32_t actualStart = 0;
    for (std::int32_t j = 0; ok && j < session->GetTrackCount(); ++j) {
        Ref<ITrack> track = Ref<ITrack>::adopt(session->GetTrack(j));
        if (!track) {
            ok = false;
            break;
        }
        discType = GetDiscTypeOf(disc);
        t = table(discType);
        if (!t) {
            ok = false;
            break;
        }
        MediaObject* object = media(discType);
        const std::int64_t blockSize = track->GetBlockSize();
        LockedBuffer buffer(GetWriteBuffer(discType, options->bufferBytes, static_cast<std::int32_t>(blockSize)));
        if (!buffer) {
            ok = false;
            break;
        }
        // A track without data is written as zeros over its length; one whose data come
        // short is padded with zeros to it.
        const std::uint64_t expected = static_cast<std::uint64_t>(blockSize) * static_cast<std::uint64_t>(track->GetLength());
        IReadStream* data = track->GetReadStream();
        const std::uint64_t size = data ? data->GetSize() : 0;
        if (data && !queueSource(buffer.get(), data, options)) {
            ok = false;
            break;
        }
        if (size < expected) {
            Ref<IReadStream> zeros = Ref<IReadStream>::adopt(manager_ ? manager_->CreateNullStream(expected - size, sd)
                                                                      : nullptr);
            if (!zeros || !buffer.get()->AddReadStream(zeros.get(), BufferSourceFlags::BlockAligned)) {
                ok = false;
                break;
            }
        }
        if (!preFill(buffer.toPreFill(), kLevelStatus)) {
            ok = false;
            break;
        }
        std::uint32_t trackValue = 0;
        if (!t->openTrack || !t->openTrack(object, track.get(), options, lastSession, &trackValue, &actualStart)) {
            reportWithSense(sd, context_, driver_, kOpenTrackFailed);
            ok = false;
            break;
        }
        if (!recording_)
            reportMessage(sd, kOrigin, kLevelStatus, kRecordingStarted,
                          {intParameter("SIMULATION", options->simulate), intParameter("DT", discType)});
        std::uint32_t minutes = 0, seconds = 0, frames = 0;
        track->GetLengthMSF(&minutes, &seconds, &frames);
        reportMessage(sd, kOrigin, kLevelStatus, kWritingTrack,
                      {intParameter("TRACK", track->GetTrackNumber()), intParameter("PREDICTED_START", track->GetStart()),
                       intParameter("ACTUAL_START", actualStart), intParameter("LENGTH", track->GetLength()),
                       intParameter("MINUTES", minutes), intParameter("SECONDS", seconds),
                       intParameter("FRAMES", frames)});
        recording_ = true;
        const std::uint32_t unit = t->getBlockingFactor ? t->getBlockingFactor(object) : 1;
        const bool written = WriteBlocks(discType, unit, &actualStart, buffer.get());
        const bool closed = t->closeTrack && t->closeTrack(object, track.get(), options, lastSession, trackValue, actualStart);
        // A close after a failed write fails as a rule and says nothing new.
        if (!closed && written)
            reportWithSense(sd, context_, driver_, kCloseTrackFailed);
        ok = written && closed;
    }
    if (ok) {
        reportMessage(sd, kOrigin, kLevelStatus, kWritingLeadOut, {});
        discType = GetDiscTypeOf(disc);
        t = table(discType);
        if (t && t->endTao && !t->endTao(media(discType), session.get(), reportCloseProgress, sd)) {
            reportWithSense(sd, context_, driver_, kCloseSessionFailed);
            ok = false;
        }
    } else {
        reportMessage(sd, kOrigin, kLevelStatus, kResettingDevice, {});
        if (driver_.reserved)
            driver_.reserved(context_);
    }
    return ok;
}

} // namespace orbx
