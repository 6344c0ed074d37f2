/*
 * Makes track objects, hands out their data, audio and raw views, and replaces the data of a track
 * that is not yet recorded. AttachDataEx only wraps AttachDataOrThrow, so that an exception from
 * the re-layout becomes false for the caller. The throwing form swaps the stream first, then
 * rebuilds what depends on it, and reads the track's length last.
 */
#include "disc/CRawTrack_Impl.h"
#include "core/ErrorBoundary.h"
#include "orbx/InterfaceNumbers.h"
#include "core/MessageReport.h"
#include "orbx/ICDR.h"
#include "orbx/ISessionTrackStructure.h"
#include "orbx/IReadStream.h"

#include <new>

namespace orbx {

namespace {
constexpr std::int32_t kStreamTestFailed = -23;
constexpr std::int32_t kDataAttached = 64;
} // namespace

CRawTrack_Impl* CRawTrack_Impl::Create(IManager* manager, ICDR* disc, ISession* session,
                                       ISessionTrackStructure* structure, std::int32_t trackIndex,
                                       bool createdForWriting)
{
    return new (std::nothrow) CRawTrack_Impl(manager, disc, session, structure, trackIndex, createdForWriting);
}

void CRawTrack_Impl::DeletingDestructor(std::uint32_t flags)
{
    // Bit 0 asks for the memory to be freed too; with it clear only the destructor runs and the
    // storage stays with the caller.
    if (flags & 1)
        delete this;
    else
        this->~CRawTrack_Impl();
}

bool CRawTrack_Impl::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    void* p = nullptr;
    switch (interfaceNumber) {
    case iid::Main:
    case iid::Track:
        p = static_cast<IDataTrack*>(this);
        break;
    case iid::DataTrack:
        // For any other track p stays null: the query then stores null and answers false without
        // asking the base class.
        if (IsData())
            p = static_cast<IDataTrack*>(this);
        break;
    case iid::AudioTrack:
        if (IsAudio())
            p = static_cast<IAudioTrack*>(this);
        break;
    case iid::RawTrack:
        p = static_cast<IRawTrack*>(this);
        break;
    default:
        return CTrack_Impl::QueryInterface(interfaceNumber, out);
    }
    *out = p;
    if (p)
        AddRef();
    return p != nullptr;
}

bool CRawTrack_Impl::AttachDataEx(IReadStream* data, bool)
{
    return guarded(false, [&] { return AttachDataOrThrow(data); });
}

bool CRawTrack_Impl::AttachDataOrThrow(IReadStream* data)
{
    if (recorded_)
        return false;
    if (data && !data->IsReadable()) {
        reportMessage(statusDevice_, 14, 1, kStreamTestFailed, {});
        return false;
    }
    // The new references first: the caller may attach what the track holds already.
    if (data) {
        // One reference for each of the two fields set below, which both point to this stream.
        data->AddRef();
        data->AddRef();
    }
    dropData();
    dataStream_ = data;
    readStream_ = data;
    RebuildStreams();
    rebuildDiscLayout();
    // Asked for after the re-layout, so that the message carries the length the new data gives.
    std::uint32_t minutes = 0, seconds = 0, frames = 0;
    GetLengthMSF(&minutes, &seconds, &frames);
    if (readStream_) {
        const std::uint32_t bytes = static_cast<std::uint32_t>(readStream_->GetSize());
        reportMessage(statusDevice_, 14, 0, kDataAttached,
                      {{"BYTES", PropertyType::Int, bytes},
                       {"TRACK", PropertyType::Int, static_cast<std::uint32_t>(CTrack_Impl::GetTrackNumber())},
                       {"MINUTES", PropertyType::Int, minutes},
                       {"SECONDS", PropertyType::Int, seconds},
                       {"FRAMES", PropertyType::Int, frames}});
    }
    return true;
}

} // namespace orbx
