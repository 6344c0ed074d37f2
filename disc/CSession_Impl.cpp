#include "disc/CSession_Impl.h"

#include "core/IManager.h"
#include "core/IStatusDevice.h"
#include "core/InterfaceNumbers.h"
#include "core/MessageReport.h"
#include "disc/CSessionDescriptor2STStruct.h"
#include "disc/ICDR.h"
#include "disc/ICDReader_Internal.h"
#include "disc/SectorFormat.h"
#include "disc/TrackFactory.h"
#include "record/ISessionTrackModel.h"
#include "stream/IReadStream.h"

#include <windows.h>

namespace orbx {

namespace {

constexpr std::int32_t kMaxDiscTracks = 99;
constexpr std::int32_t kTrackTypeMode1 = 1;
constexpr std::int32_t kTrackTypeMode2 = 2;
constexpr std::int32_t kTrackTypeAudio = 3;

// Message ids and their two leading values, per operation.
constexpr std::int32_t kCreateContext = 11, kMoveContext = 12, kRemoveContext = 13;

} // namespace

CSession_Impl::CSession_Impl(ICDR* disc, ISessionTrackModel* model, std::int32_t sessionIndex,
                             CSessionDescriptor2STStruct* holder, bool recorded)
    : recorded_(recorded), disc_(disc), model_(model), sessionIndex_(sessionIndex), holder_(holder)
{
    manager_ = disc_->GetManager();
    model_->AddRef();
    if (holder_)
        holder_->AddRef();
    if (recorded_) {
        ISessionTrackStructure* structure = model_;
        const std::int32_t n = structure->GetSessionTrackCount(sessionIndex_);
        for (std::int32_t i = 0; i < n; ++i) {
            if (structure->GetTrackType(structure->GetDiscTrackIndex(sessionIndex_, i)) != kTrackTypeMode1) {
                readMode_ = read_mode::Raw;
                break;
            }
        }
    }
    if (ICDReader_Internal* drive = disc_->GetDrive()) {
        void* device = nullptr;
        if (drive->QueryInterface(iid::StatusDevice, &device))
            statusDevice_ = static_cast<IStatusDevice*>(device);
        drive->Release();
    }
}

CSession_Impl::~CSession_Impl()
{
    model_->Release();
    if (holder_)
        holder_->Release();
    if (manager_)
        manager_->Release();
    if (rawStream_)
        rawStream_->Release();
    for (auto it = tracks_.rbegin(); it != tracks_.rend(); ++it) {
        (*it)->Disown();
        (*it)->Release();
    }
    if (statusDevice_)
        statusDevice_->Release();
}

std::int32_t CSession_Impl::AddRef() { return InterlockedIncrement(reinterpret_cast<volatile LONG*>(&references_)); }

std::int32_t CSession_Impl::Release()
{
    const std::int32_t n = InterlockedDecrement(reinterpret_cast<volatile LONG*>(&references_));
    if (n == 0)
        DeletingDestructor(1);
    return n;
}

bool CSession_Impl::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber != iid::Main && interfaceNumber != iid::Session) {
        *out = nullptr;
        return false;
    }
    *out = static_cast<ISession*>(this);
    AddRef();
    return true;
}

void CSession_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & 1)
        delete this;
    else
        this->~CSession_Impl();
}

void CSession_Impl::Disown()
{
    disc_ = nullptr;
    for (ITrackInternal* t : tracks_)
        t->Disown();
}

void CSession_Impl::report(std::int32_t c1, std::int32_t c2, std::int32_t id, bool withSession)
{
    if (withSession)
        reportMessage(statusDevice_, c1, c2, id,
                      {{"SESSION", PropertyType::Int, static_cast<std::uint32_t>(GetNumber())}});
    else
        reportMessage(statusDevice_, c1, c2, id, {});
}

ICDR* CSession_Impl::GetDisc()
{
    if (disc_)
        disc_->AddRef();
    return disc_;
}

std::int32_t CSession_Impl::GetNumber() { return model_->GetNumberForIndex(sessionIndex_); }

ITrack* CSession_Impl::GetTrack(std::int32_t index) { return GetTrackInternal(index); }

ITrackInternal* CSession_Impl::GetTrackInternal(std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= tracks_.size())
        return nullptr;
    ITrackInternal* t = tracks_[static_cast<std::size_t>(index)];
    t->AddRef();
    return t;
}

ITrack* CSession_Impl::GetTrackByNumber(std::int32_t number)
{
    for (ITrackInternal* t : tracks_) {
        if (t->GetTrackNumber() == number) {
            t->AddRef();
            return t;
        }
    }
    return nullptr;
}

std::int32_t CSession_Impl::FindTrack(ITrack* track)
{
    if (!track)
        return -1;
    const std::int32_t number = track->GetTrackNumber();
    for (std::size_t i = 0; i < tracks_.size(); ++i)
        if (tracks_[i]->GetTrackNumber() == number)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t CSession_Impl::IndexOfTrack(ITrack* track)
{
    for (std::size_t i = 0; i < tracks_.size(); ++i)
        if (static_cast<ITrack*>(tracks_[i]) == track)
            return static_cast<std::int32_t>(i);
    return -1;
}

void CSession_Impl::AttachTrack(ITrackInternal* track)
{
    track->AddRef();
    tracks_.push_back(track);
}

std::int32_t CSession_Impl::GetSectorFormatBlockSize(std::int32_t sectorFormat)
{
    return orbx::GetSectorFormatBlockSize(sectorFormat);
}

std::int32_t CSession_Impl::GetReadModeBlockSize(std::int32_t readMode) { return orbx::GetReadModeBlockSize(readMode); }

std::int64_t CSession_Impl::GetStart()
{
    return model_->GetSessionStart(sessionIndex_) + model_->GetSessionLeadIn(sessionIndex_);
}

std::int64_t CSession_Impl::GetLength()
{
    return model_->GetSessionLength(sessionIndex_) - model_->GetSessionLeadIn(sessionIndex_) -
           model_->GetSessionLeadOut(sessionIndex_);
}

IInterface* CSession_Impl::CreateTrack(std::int32_t trackType, std::int32_t interfaceNumber)
{
    return CreateTrackAt(trackType, interfaceNumber, -1);
}

IInterface* CSession_Impl::CreateTrackAt(std::int32_t trackType, std::int32_t interfaceNumber, std::int32_t modelIndex)
{
    report(kCreateContext, 3, 26, true);
    if (recorded_) {
        report(kCreateContext, 1, -11, true);
        return nullptr;
    }
    if (!disc_)
        return nullptr;
    if (disc_->GetTrackCount() >= kMaxDiscTracks) {
        report(kCreateContext, 1, -28, false);
        return nullptr;
    }
    if (trackType != kTrackTypeMode1 && trackType != kTrackTypeMode2 && trackType != kTrackTypeAudio) {
        reportMessage(statusDevice_, kCreateContext, 1, -10,
                      {{"TRACKTYPE", PropertyType::Int, static_cast<std::uint32_t>(trackType)}});
        return nullptr;
    }
    if (modelDriven_)
        modelIndex = model_->AppendTrack(0, trackType, -1, -1);
    ITrackInternal* track = CreateTrackObject(manager_, disc_, this, model_, modelIndex, true);
    void* face = nullptr;
    if (!track || !track->QueryInterface(interfaceNumber, &face)) {
        report(kCreateContext, 1, -9, false);
        if (track)
            track->Release();
        return nullptr;
    }
    report(kCreateContext, 2, trackType == kTrackTypeMode1 ? 28 : trackType == kTrackTypeMode2 ? 29 : 27, false);
    tracks_.push_back(track);
    disc_->RebuildLayout();
    reportMessage(statusDevice_, kCreateContext, 2, 30,
                  {{"TRACK", PropertyType::Int, static_cast<std::uint32_t>(track->GetTrackNumber())}});
    reportMessage(statusDevice_, kCreateContext, 0, 0, {});
    track->SetSectorFormat(trackType == kTrackTypeAudio ? sector_format::Audio : sector_format::Mode1, false);
    return static_cast<IInterface*>(face);
}

bool CSession_Impl::MoveTrackBeforeTrack(ITrack* track, ITrack* before)
{
    report(kMoveContext, 3, 31, true);
    if (recorded_) {
        report(kMoveContext, 1, -12, true);
        return false;
    }
    std::int32_t i = FindTrack(track);
    std::int32_t j = FindTrack(before);
    if (i < 0 || j < 0 || !disc_) {
        report(kMoveContext, 1, -13, false);
        return false;
    }
    // The vector holds the track class's face of the very object found at i.
    ITrackInternal* moved = tracks_[static_cast<std::size_t>(i)];
    tracks_.erase(tracks_.begin() + i);
    if (j > i)
        --j;
    tracks_.insert(tracks_.begin() + j, moved);
    disc_->RebuildLayout();
    reportMessage(statusDevice_, kMoveContext, 0, 0, {});
    return true;
}

bool CSession_Impl::RemoveTrack(ITrack* track)
{
    report(kRemoveContext, 3, 32, true);
    if (recorded_) {
        report(kRemoveContext, 1, -14, true);
        return false;
    }
    const std::int32_t i = FindTrack(track);
    if (i < 0 || !disc_) {
        report(kRemoveContext, 1, -15, false);
        return false;
    }
    ITrackInternal* removed = tracks_[static_cast<std::size_t>(i)];
    tracks_.erase(tracks_.begin() + i);
    removed->Disown();
    removed->Release();  // the session's reference
    track->Release();    // the caller's, which the removal consumes
    disc_->RebuildLayout();
    reportMessage(statusDevice_, kRemoveContext, 0, 0, {});
    return true;
}

bool CSession_Impl::SetRawStream(IReadStream* stream)
{
    if (recorded_ || !disc_)
        return false;
    if (stream)
        stream->AddRef();
    if (rawStream_)
        rawStream_->Release();
    rawStream_ = stream;
    disc_->RebuildLayout();
    return true;
}

bool CSession_Impl::SetSubChannelMode(std::int32_t mode)
{
    if (mode < 0 || mode > 3)
        return false;
    subChannelMode_ = mode;
    return true;
}

// Filling a session from a stream and reading a session through its tracks come with the
// track objects; until then a recorded session refuses as it always does and a session being
// prepared has nothing to assemble.
bool CSession_Impl::SetContent(IReadStream*, const SessionLayout*) { return false; }

bool CSession_Impl::SetBlockContent(IBlockReadStream*, const SessionLayout*) { return false; }

IReadStream* CSession_Impl::CreateReadStream(std::int32_t) { return nullptr; }

IBlockReadStream* CSession_Impl::CreateBlockReadStream(std::int32_t) { return nullptr; }

} // namespace orbx
