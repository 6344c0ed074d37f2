/*
 * Owns the tracks of one session and keeps three views of it in step: the track list, the medium's
 * model and the layout record entered in the disc's holder. Editing changes the list and then asks
 * the disc for a new layout, for which Update enters the session again. A session is placed from
 * its tracks until content is set, and from its record afterwards. Reading converts the assembled
 * content if there is some, and otherwise joins the tracks' streams with zeros in the gaps. Inner
 * functions throw when a layout fails, and the guarded entry points turn that into false or null.
 */
#include "disc/CSession_Impl.h"

#include "core/ErrorBoundary.h"
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/MessageId.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "disc/CSessionDescriptor2STStruct.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/IRAArea.h"
#include "orbx/IRawTrack.h"
#include "disc/SectorConversion.h"
#include "disc/SectorFormat.h"
#include "disc/SessionReadStream.h"
#include "disc/TrackFactory.h"
#include "orbx/ISessionTrackModel.h"
#include "trackmodel/SessionTrackModelFactories.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

#include <stdexcept>
#include <utility>

#include <windows.h>

namespace orbx {

namespace {

// A CD numbers its tracks from 1 to 99, so the limit is checked against the whole disc and not
// against one session.
constexpr std::int32_t kMaxDiscTracks = 99;
constexpr std::int32_t kTrackTypeMode1 = 1;
constexpr std::int32_t kTrackTypeMode2 = 2;
constexpr std::int32_t kTrackTypeAudio = 3;

// Message ids and their two leading values, per operation.
constexpr std::int32_t kCreateContext = 11, kMoveContext = 12, kRemoveContext = 13;

// Blocks of buffer of the byte streams the session makes over block streams.
constexpr std::uint32_t kByteStreamBufferBlocks = 256;
// Raw sectors and raw sectors with their sub-channel bytes.
constexpr std::uint32_t kRawBlockBytes = 2352, kRawSubBlockBytes = 2448;

// What a re-layout throws when the model cannot take the session.
[[noreturn]] void failUpdate() { throw std::runtime_error("session_impl_update"); }

template <class T> void releaseField(T*& field)
{
    // The field is emptied before the release, so code that runs during it finds null and not a
    // pointer to a dying object. An empty field is accepted.
    if (T* old = std::exchange(field, nullptr))
        old->Release();
}

template <class T> Ref<T> adopt(T* p) { return Ref<T>::adopt(p); }

// Read modes other than the raw ones (0 to 3) read 2048-byte user data.
bool isUserData(std::int32_t readMode) { return readMode < 0 || readMode > 3; }

} // namespace

CSession_Impl::CSession_Impl(ICDR* disc, ISessionTrackModel* model, std::int32_t sessionIndex,
                             CSessionDescriptor2STStruct* holder, bool recorded)
    : recorded_(recorded), disc_(disc), model_(model), sessionIndex_(sessionIndex), holder_(holder)
{
    // The disc is held without a reference and Disown clears the pointer. The manager, the model
    // and the holder are held with one each, given back in the destructor.
    manager_ = disc_->GetManager();
    model_->AddRef();
    if (holder_)
        holder_->AddRef();
    if (recorded_) {
        ISessionTrackStructure* structure = model_;
        const std::int32_t n = structure->GetSessionTrackCount(sessionIndex_);
        for (std::int32_t i = 0; i < n; ++i) {
            // One track of another type is enough to have the whole recorded session read raw, so
            // the search stops at the first. A session of mode 1 tracks alone keeps the read mode
            // it started with.
            if (structure->GetTrackType(structure->GetDiscTrackIndex(sessionIndex_, i)) != kTrackTypeMode1) {
                readMode_ = read_mode::Raw;
                break;
            }
        }
    }
    // The drive is needed only for the query and its reference is given back at once. The status
    // device found through it is kept until the destructor.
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
    releaseField(contentSource_);
    if (holder_)
        holder_->Release();
    releaseField(manager_);
    releaseField(assembled_);
    releaseField(rawStream_);
    releaseTracks();
    releaseField(statusDevice_);
}

void CSession_Impl::releaseTracks()
{
    std::vector<ITrackInternal*> tracks;
    // The list is emptied first, so whatever runs during the releases sees a session without
    // tracks. A track is disowned before its release because someone else may hold it and keep it
    // alive longer than the session.
    tracks.swap(tracks_);
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it) {
        (*it)->Disown();
        (*it)->Release();
    }
}

std::int32_t CSession_Impl::AddRef() { return InterlockedIncrement(reinterpret_cast<volatile LONG*>(&references_)); }

std::int32_t CSession_Impl::Release()
{
    // The result is kept in a local, since the counter is gone with the object once the count
    // reaches 0.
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
    // No reference was held, so clearing is enough. Creating, moving and removing tracks and
    // setting content test this pointer and are refused from here on.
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
    // The caller gets a reference of its own to release, or null once the session is disowned.
    if (disc_)
        disc_->AddRef();
    return disc_;
}

// The number comes from the model by the session's current place, so it can change when a layout
// moves the session.
std::int32_t CSession_Impl::GetNumber() { return model_->GetNumberForIndex(sessionIndex_); }

ITrack* CSession_Impl::GetTrack(std::int32_t index) { return GetTrackInternal(index); }

ITrackInternal* CSession_Impl::GetTrackInternal(std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= tracks_.size())
        return nullptr;
    ITrackInternal* t = tracks_[static_cast<std::size_t>(index)];
    // The reference is the caller's, separate from the one the list holds.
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

// By the object, whichever of its faces the caller holds: a track number can belong to
// another track once the session has renumbered its tracks.
std::int32_t CSession_Impl::FindTrack(ITrack* track)
{
    const Ref<IInterface> wanted = queryAs<IInterface>(track, iid::Main);
    if (!wanted)
        return -1;
    for (std::size_t i = 0; i < tracks_.size(); ++i)
        if (queryAs<IInterface>(tracks_[i], iid::Main).get() == wanted.get())
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t CSession_Impl::IndexOfTrack(ITrack* track)
{
    // Compares plain pointers, unlike FindTrack: a track is found only through the face the list
    // itself uses, and another view of the same object gives -1.
    for (std::size_t i = 0; i < tracks_.size(); ++i)
        if (static_cast<ITrack*>(tracks_[i]) == track)
            return static_cast<std::int32_t>(i);
    return -1;
}

void CSession_Impl::AttachTrack(ITrackInternal* track)
{
    // The session takes a reference of its own and the caller keeps the one it had. No layout is
    // started here.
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
    // The model counts the lead-in into the session, while callers get the part behind it. With a
    // model start of 1000, a length of 5000, a lead-in of 150 and no lead-out, the start is 1150
    // and GetLength answers 4850, so the end stays at 6000.
    return model_->GetSessionStart(sessionIndex_) + model_->GetSessionLeadIn(sessionIndex_);
}

std::int64_t CSession_Impl::GetLength()
{
    return model_->GetSessionLength(sessionIndex_) - model_->GetSessionLeadIn(sessionIndex_) -
           model_->GetSessionLeadOut(sessionIndex_);
}

IInterface* CSession_Impl::CreateTrack(std::int32_t trackType, std::int32_t interfaceNumber)
{
    // The index -1 is replaced by the model's while the session is placed from its tracks. Once
    // content has been set it stays -1 and the request is refused.
    return guarded<IInterface*>(nullptr, [&] { return CreateTrackAt(trackType, interfaceNumber, -1); });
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
    // Counts the tracks of the whole disc, this session's included.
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
    // The medium refused the track, or the session is laid out by its record, which has a
    // place only for the record's own tracks.
    if (modelIndex < 0 || modelIndex >= model_->GetTrackCount()) {
        ORBX_SetLastError(MessageId::Unknown, nullptr);
        return nullptr;
    }
    // The creation reference becomes the list's when the track is pushed below, and the query adds
    // the caller's. If the query fails there is only the first one, and a single Release undoes
    // everything.
    ITrackInternal* track = CreateTrackObject(manager_, disc_, this, model_, modelIndex, true);
    void* face = nullptr;
    if (!track || !track->QueryInterface(interfaceNumber, &face)) {
        report(kCreateContext, 1, -9, false);
        if (track)
            track->Release();
        return nullptr;
    }
    report(kCreateContext, 2, trackType == kTrackTypeMode1 ? 28 : trackType == kTrackTypeMode2 ? 29 : 27, false);
    // The track must be in the list before the layout, because Update goes through the list to
    // place the tracks.
    tracks_.push_back(track);
    try {
        disc_->RebuildLayout();
        reportMessage(statusDevice_, kCreateContext, 2, 30,
                      {{"TRACK", PropertyType::Int, static_cast<std::uint32_t>(track->GetTrackNumber())}});
        reportMessage(statusDevice_, kCreateContext, 0, 0, {});
        track->SetSectorFormatOrThrow(trackType == kTrackTypeAudio ? sector_format::Audio : sector_format::Mode1,
                                      false);
    } catch (...) {
        // The track is not kept when the disc cannot be laid out with it, in its first
        // layout or in its format.
        tracks_.pop_back();
        // Two references exist by now, the caller's on the face and the list's on the track, and
        // both are dropped. The track is disowned first, while it is still certain to exist. The
        // exception then goes on to the guarded caller.
        track->Disown();
        static_cast<IInterface*>(face)->Release();
        track->Release();
        throw;
    }
    return static_cast<IInterface*>(face);
}

bool CSession_Impl::MoveTrackBeforeTrack(ITrack* track, ITrack* before)
{
    return guarded(false, [&] {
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
        // Taking the track out shifts those behind it down by one. Moving A before D in A B C D
        // has i = 0 and j = 3; D is then at 2, so j becomes 2 and the result is B C A D. Moving D
        // before B leaves j = 1 and gives A D B C. The list's reference moves with the pointer, so
        // no count changes.
        tracks_.erase(tracks_.begin() + i);
        if (j > i)
            --j;
        tracks_.insert(tracks_.begin() + j, moved);
        disc_->RebuildLayout();
        reportMessage(statusDevice_, kMoveContext, 0, 0, {});
        return true;
    });
}

bool CSession_Impl::RemoveTrack(ITrack* track)
{
    return guarded(false, [&] {
        report(kRemoveContext, 3, 32, true);
        if (recorded_) {
            report(kRemoveContext, 1, -14, true);
            return false;
        }
        // A refusal here or above leaves the caller's reference untouched. Past this check it is
        // consumed, whatever the layout that follows does.
        const std::int32_t i = FindTrack(track);
        if (i < 0 || !disc_) {
            report(kRemoveContext, 1, -15, false);
            return false;
        }
        ITrackInternal* removed = tracks_[static_cast<std::size_t>(i)];
        tracks_.erase(tracks_.begin() + i);
        // Disowned while the list's reference still keeps the track alive. Neither pointer may be
        // used once both references are released.
        removed->Disown();
        removed->Release();  // the session's reference
        track->Release();    // the caller's, which the removal consumes
        disc_->RebuildLayout();
        reportMessage(statusDevice_, kRemoveContext, 0, 0, {});
        return true;
    });
}


bool CSession_Impl::SetRawStream(IReadStream* stream)
{
    if (recorded_ || !disc_)
        return false;
    return guarded(false, [&] {
        releaseField(rawStream_);
        // The block size is fixed when the stream is made, so the sub-channel mode has to be set
        // before this call; a later change does not reach an existing stream. A null stream just
        // removes the old one.
        if (stream)
            rawStream_ = manager_->CreateNormal2BlockStream(
                stream, subChannelMode_ == 0 ? kRawBlockBytes : kRawSubBlockBytes, nullptr);
        disc_->RebuildLayout();
        return true;
    });
}

bool CSession_Impl::SetSubChannelMode(std::int32_t mode)
{
    if (mode < 0 || mode > 3)
        return false;
    // Only stored here: the next layout record carries it and the next raw stream takes its block
    // size from it. No layout is started.
    subChannelMode_ = mode;
    return true;
}

// Layout.

void CSession_Impl::Update(ICDInfo* info)
{
    if (recorded_) {
        // The disc's sessions come back from the disc's own information, all of them and as
        // recorded: the recorded sessions in front were entered the same way and are entered
        // again. This holds also while the session reads its own tracks, whose format
        // changes re-lay out the disc: the tracks must not find the model empty.
        if (!ReloadDiscSessionTrackModel(model_, info))
            failUpdate();
    }
    if (building_) {
        // Reading the session's own tracks changes their formats for a moment: the session
        // keeps its place in the holder and nothing else.
        if (!layout_)
            UpdateLayoutRecord();
        // The holder takes a copy, and the index it answers is the session's new place. Sessions
        // must therefore be updated in disc order.
        const std::int32_t index = holder_->AddSessionLayout(layout_.get());
        if (index >= 0)
            sessionIndex_ = index;
        return;
    }
    bool registered = false;
    if (!recorded_ && modelDriven_) {
        // Opens an empty session at the end of the model, then has the tracks placed in list
        // order, which is why moving a track in the list moves it on the disc.
        sessionIndex_ = model_->AppendSession();
        if (sessionIndex_ < 0)
            failUpdate();
        for (ITrackInternal* t : tracks_)
            t->Relayout(info);
    } else if (!recorded_) {
        // Driven by its record: the model is laid out again from the records of every session
        // up to this one, which keeps the sessions in front where they are and lets the
        // medium's rules place this one.
        sessionIndex_ = holder_->AddSessionLayout(layout_.get());
        registered = true;
        // The open session is noted before the model is cleared and set again before the layout,
        // so that the layout runs with the same session open as before.
        const std::int32_t open = model_->GetCurrentSession();
        model_->Clear();
        model_->SetCurrentSession(open);
        // The model may accept the structure and still have no session at this index, and that
        // counts as a failure too.
        if (!model_->LayOutStructure(holder_) || sessionIndex_ < 0 || sessionIndex_ >= model_->GetSessionCount())
            failUpdate();
    }
    // The sessions in front moved with the model's new layout; a session laid out by the
    // model only appended to what was there.
    if ((recorded_ || !modelDriven_) && disc_)
        disc_->PrepareSessions(sessionIndex_);
    // -1 means no session is open yet. The first session for writing to get here takes the place
    // and later ones leave it alone.
    if (!recorded_ && model_->GetCurrentSession() == -1)
        model_->SetCurrentSession(sessionIndex_);
    // Written only now, from where the model finally put the tracks. A session placed by its
    // record is in the holder already, and entering it again would count it twice.
    UpdateLayoutRecord();
    if (!registered)
        sessionIndex_ = holder_->AddSessionLayout(layout_.get());
}

void CSession_Impl::UpdateLayoutRecord()
{
    const std::int32_t n = model_->GetSessionTrackCount(sessionIndex_);
    const std::uint32_t count = n > 0 ? static_cast<std::uint32_t>(n) : 0u;
    // The size depends on the track count, so a new record is built and the old one is not changed
    // in place. The old one is still read below for formats and is replaced only at the end.
    SessionLayoutPtr record(static_cast<SessionLayout*>(::operator new(GetLayoutSize(count))));
    record->readMode = readMode_;
    record->blockSize = orbx::GetReadModeBlockSize(readMode_);
    record->leadInLength = 0;
    record->leadInInfo = subChannelMode_;
    record->trackCount = static_cast<std::int32_t>(count);
    // Entry 0 is cleared even when there are no tracks, so it does not hold whatever the memory
    // contained.
    record->track(0) = SessionTrackEntry{};
    for (std::uint32_t i = 0; i < count; ++i) {
        // The model's track getters take disc-wide indices: behind a session of 3 tracks, i = 0
        // becomes g = 3.
        const std::int32_t g = model_->GetDiscTrackIndex(sessionIndex_, static_cast<std::int32_t>(i));
        SessionTrackEntry& e = record->track(i);
        e.trackMode = model_->GetTrackType(g);
        e.pregap = static_cast<std::int32_t>(model_->GetTrackPregap(g));
        e.start = static_cast<std::int32_t>(model_->GetTrackStart(g));
        // A record has no field for a post-gap, so it is added to the length: 1000 blocks and a
        // post-gap of 150 are entered as 1150. The structure built from the records answers 0 for
        // post-gaps and so arrives at the same track end.
        e.length = static_cast<std::int32_t>(model_->GetTrackLength(g) + model_->GetTrackPostgap(g));
        e.control = model_->GetTrackControl(g);
        e.number = model_->GetTrackNumber(g);
        // An entry whose track object is not made yet (content being set) keeps the format
        // the record had for it.
        if (i < tracks_.size()) {
            // The three mode 2 formats are entered as the single format that trackPiece also uses
            // to read them; other formats go in unchanged.
            const std::int32_t f = tracks_[i]->GetSectorFormat();
            e.sectorFormat = (f == sector_format::Mode2 || f == sector_format::Mode2Form1 ||
                              f == sector_format::Mode2Form2)
                                 ? sector_format::Mode2Alt
                                 : f;
        } else {
            e.sectorFormat = layout_ && static_cast<std::int32_t>(i) < layout_->trackCount
                                 ? layout_->track(i).sectorFormat
                                 : 0;
        }
    }
    layout_ = std::move(record);
}

void CSession_Impl::Refit()
{
    // The model may hold fewer tracks than the list or more, so the loop stops at the shorter of
    // the two. The record has to be renewed before the content is fitted, since FitContent takes
    // its numbers from it.
    const std::int32_t n = model_->GetSessionTrackCount(sessionIndex_);
    for (std::size_t i = 0; i < tracks_.size() && static_cast<std::int32_t>(i) < n; ++i)
        tracks_[i]->SetIndex(model_->GetDiscTrackIndex(sessionIndex_, static_cast<std::int32_t>(i)));
    UpdateLayoutRecord();
    FitContent();
}

void CSession_Impl::FitContent()
{
    if (!contentSource_ || !layout_ || layout_->trackCount <= 0)
        return;
    const SessionTrackEntry& f = layout_->track(0);
    const SessionTrackEntry& l = layout_->track(static_cast<std::uint32_t>(layout_->trackCount - 1));
    // The blocks the record covers, from the first track's pregap to the last track's end. A
    // single track at 150 with a pregap of 150 and a length of 1000 gives 1150 with no lead-in.
    const std::int64_t total = std::int64_t(l.start) + l.length - f.start + f.pregap + layout_->leadInLength;
    std::int64_t blocks = static_cast<std::int64_t>(contentSource_->GetBlockCount());
    const std::int64_t p = f.pregap;
    const std::int64_t s = sourceSkip_;
    const auto blockSize = static_cast<std::uint64_t>(layout_->blockSize);

    Ref<IBlockReadStream> head, body;
    // p is the pregap the medium now gives and s the one the content brought along. With p = 150
    // and s = 0, 150 zero blocks go in front and 1000 blocks of content become 1150. With p = 0
    // and s = 150, the content is read from its block 150 on and 1150 blocks become 1000.
    if (p < s) {
        body = adopt(manager_->CreateProjectedBlockStream(contentSource_, static_cast<std::uint64_t>(s - p),
                                                          ~std::uint64_t(0), ~std::uint64_t(0), statusDevice_));
        blocks -= s - p;
    } else {
        if (p > s)
            head = adopt(manager_->CreateNullBlockStream(blockSize, static_cast<std::uint64_t>(p - s), statusDevice_));
        // Not adopted: the session keeps its own reference to the source, which the next fitting
        // starts from again.
        body = Ref<IBlockReadStream>(contentSource_);
        blocks += p - s;
    }
    // Content longer than the record keeps its surplus rather than losing it: no tail then.
    Ref<IBlockReadStream> tail;
    if (total > blocks)
        tail = adopt(manager_->CreateNullBlockStream(blockSize, static_cast<std::uint64_t>(total - blocks),
                                                     statusDevice_));
    // Checked before anything is replaced, so a failure leaves the old assembled stream in place.
    if (!body || (p > s && !head) || (total > blocks && !tail))
        throw std::bad_alloc();
    IBlockReadStream* parts[3];
    std::uint32_t count = 0;
    if (head)
        parts[count++] = head.get();
    parts[count++] = body.get();
    if (tail)
        parts[count++] = tail.get();
    IBlockReadStream* assembled = manager_->CreateConcatBlockReadStream(parts, count, statusDevice_);
    if (!assembled)
        throw std::bad_alloc();
    releaseField(assembled_);
    assembled_ = assembled;
}

// Content.

bool CSession_Impl::SetContent(IReadStream* data, const SessionLayout* layout)
{
    if (recorded_ || !disc_ || !data || !layout)
        return false;
    return guarded(false, [&] { return setContent(data, *layout); });
}

bool CSession_Impl::setContent(IReadStream* data, const SessionLayout& given)
{
    // From here on the session is placed by its record, and the tracks of the earlier content go
    // before the new layout is made.
    modelDriven_ = false;
    releaseTracks();
    readMode_ = given.readMode;
    const std::int32_t b = orbx::GetReadModeBlockSize(readMode_);

    // Made before the old streams are released, so the session does not lose them when this fails.
    IBlockReadStream* source = manager_->CreateNormal2BlockStream(data, static_cast<std::uint32_t>(b), nullptr);
    if (!source)
        throw std::bad_alloc();
    releaseField(contentSource_);
    releaseField(assembled_);
    contentSource_ = source;
    // Both fields hold the same stream for now, each with its own reference. Fitting replaces the
    // assembled one only and leaves the source as it came.
    source->AddRef();
    assembled_ = source;
    const std::int32_t n = given.trackCount > 0 ? given.trackCount : 0;
    // Remembers how many blocks of pregap the data has in front, to be compared with what the
    // medium gives once it has placed the tracks.
    sourceSkip_ = n > 0 ? given.track(0).pregap : 0;
    releaseField(rawStream_);

    // The disc address of the data's first block.
    const std::int64_t first = n > 0 ? std::int64_t(given.track(0).start) - given.leadInLength - given.track(0).pregap
                                     : model_->GetSessionStart(sessionIndex_);
    // The caller's record may go away or change while the tracks are made.
    SessionLayoutPtr record = CopyLayout(given);
    // Two copies are needed: Update writes layout_ anew with the medium's positions, while the
    // loop below must cut the data by the positions the caller gave.
    layout_ = CopyLayout(*record);
    // Called before any track exists, because CreateTrackAt accepts only an index the model
    // already has.
    Update(nullptr);

    for (std::int32_t i = 0; i < n; ++i) {
        const SessionTrackEntry& e = record->track(static_cast<std::uint32_t>(i));
        auto* t = static_cast<IRawTrack*>(CreateTrackAt(e.trackMode, iid::RawTrack, model_->GetDiscTrackIndex(sessionIndex_, i)));
        if (!t)
            return false;
        // Takes over the reference that came with the view and drops it at the end of the round;
        // the list's reference keeps the track.
        Ref<IRawTrack> view = adopt(t);
        // The track just made is the vector's last; its own operations throw where the
        // view's would only answer false, so that a failed re-layout fails the content.
        ITrackInternal* track = tracks_.back();
        track->SetSectorFormatOrThrow(e.sectorFormat, false);
        // Positions count from the data's first block. With that block at address 0 and blocks of
        // 2352 bytes, a track starting at 150 begins at byte 352800, and 1000 blocks of it are
        // 2352000 bytes.
        const auto offset = static_cast<std::uint64_t>((std::int64_t(e.start) - first) * b);
        const auto bytes = static_cast<std::uint64_t>(std::int64_t(e.length) * b);
        // The track's part is cut out as bytes, split into blocks of the session's read mode,
        // converted for the track's format and turned into bytes again, since a track takes a byte
        // stream. A null from one step passes through the later ones to the single check at the
        // end.
        Ref<IReadStream> section = adopt(manager_->CreateSectionedReadStream(data, offset, bytes, nullptr));
        Ref<IBlockReadStream> blocks =
            section ? adopt(manager_->CreateNormal2BlockStream(section.get(), static_cast<std::uint32_t>(b), nullptr))
                    : Ref<IBlockReadStream>();
        Ref<IBlockReadStream> converted =
            blocks ? adopt(CreateSectorFormatConverter(blocks.get(), e.sectorFormat, readMode_, true, nullptr))
                   : Ref<IBlockReadStream>();
        Ref<IReadStream> trackData =
            converted ? adopt(manager_->CreateBlock2NormalReadStream(converted.get(), kByteStreamBufferBlocks, nullptr))
                      : Ref<IReadStream>();
        if (!trackData)
            throw std::bad_alloc();
        track->AttachDataOrThrow(trackData.get());
        // Elsewhere the pregap stays as the medium's model gave it, and FitContent pads or skips
        // the difference.
        if (model_->SupportsPregapControl() && track->IsAudio())
            track->SetPregapOrThrow(e.pregap);
    }
    // Has to come last: creating tracks and attaching data lay the disc out again, and the fitting
    // needs the final record.
    FitContent();
    return true;
}

bool CSession_Impl::SetBlockContent(IBlockReadStream* data, const SessionLayout* layout)
{
    if (recorded_ || !disc_ || !data || !layout)
        return false;
    // The blocks are used as they are and not regrouped, so a layout with 2352-byte blocks refuses
    // a stream of 2048-byte ones.
    if (static_cast<std::uint64_t>(orbx::GetReadModeBlockSize(layout->readMode)) != data->GetBlockSize())
        return false;
    return guarded(false, [&] {
        // The content is cut into tracks by byte offsets, so a byte view of the blocks is needed
        // for that step.
        Ref<IReadStream> bytes = adopt(manager_->CreateBlock2NormalReadStream(data, 1, nullptr));
        if (!bytes || !setContent(bytes.get(), *layout))
            return false;
        // The blocks themselves are the content: reading the session does not go through the
        // byte stream made for cutting the tracks.
        releaseField(contentSource_);
        releaseField(assembled_);
        // One reference for each of the two fields; the caller keeps its own.
        data->AddRef();
        contentSource_ = data;
        data->AddRef();
        assembled_ = data;
        // The fitting done in setContent went with the stream just released, so the padding has to
        // be put around the blocks again.
        FitContent();
        return true;
    });
}

// Reading.

IReadStream* CSession_Impl::CreateReadStream(std::int32_t readMode)
{
    // Built on the block stream, so both kinds of reading deliver the same content, and a failure
    // there has already become null.
    Ref<IBlockReadStream> blocks = adopt(CreateBlockReadStream(readMode));
    if (!blocks)
        return nullptr;
    return manager_->CreateBlock2NormalReadStream(blocks.get(), kByteStreamBufferBlocks, nullptr);
}

IBlockReadStream* CSession_Impl::CreateBlockReadStream(std::int32_t readMode)
{
    if (!manager_)
        return nullptr;
    return guarded<IBlockReadStream*>(nullptr, [&] {
        // A small guard object, so that the flag is cleared on the way out also when the reading
        // throws; otherwise later layouts would stop early in Update.
        struct Building {
            bool& flag;
            explicit Building(bool& f) : flag(f) { flag = true; }
            ~Building() { flag = false; }
        } building(building_);
        return createBlockReadStream(readMode);
    });
}

IBlockReadStream* CSession_Impl::createBlockReadStream(std::int32_t readMode)
{
    // Assembled content is read without touching the tracks. User data is picked out with the help
    // of the layout record, and the raw modes are converted from the session's own read mode.
    if (assembled_) {
        if (isUserData(readMode))
            return CreateSessionReadStream(assembled_, layout_.get(), sector_format::Mode1, statusDevice_);
        return ConvertTrackStreamReadMode(assembled_, readMode_, readMode, statusDevice_);
    }
    const auto blockSize = static_cast<std::uint64_t>(orbx::GetReadModeBlockSize(readMode));
    std::vector<Ref<IBlockReadStream>> pieces;
    // p is the address up to which the pieces reach. From a start of 0, a track at 150 with 1000
    // blocks gets 150 zero blocks in front and moves p to 1150; a next track at 1300 gets another
    // 150.
    std::int64_t p = GetStart();
    // The vector may not change under the loop: a format change re-lays out the disc.
    const std::vector<ITrackInternal*> tracks = tracks_;
    for (ITrackInternal* t : tracks) {
        // Keeps the track alive for this round even if a layout makes the session let go of it.
        Ref<ITrackInternal> hold(t);
        std::int64_t a = t->GetStart();
        // A track that offers this interface is placed at the area's start and not at its own.
        if (Ref<IRAArea> area = queryAs<IRAArea>(t, iid::RAArea))
            a = static_cast<std::int64_t>(area->GetRAStart());
        if (a > p) {
            Ref<IReadStream> zeros = adopt(manager_->CreateNullStream(static_cast<std::uint64_t>(a - p) * blockSize, nullptr));
            Ref<IBlockReadStream> gap =
                zeros ? adopt(manager_->CreateNormal2BlockStream(zeros.get(), static_cast<std::uint32_t>(blockSize), nullptr))
                      : Ref<IBlockReadStream>();
            if (!gap)
                throw std::bad_alloc();
            pieces.push_back(std::move(gap));
        }
        // Stored before the test, so the piece is owned by the list and released with the others
        // if this throws.
        pieces.push_back(adopt(trackPiece(t, readMode)));
        if (!pieces.back())
            throw std::bad_alloc();
        p = a + t->GetLength();
    }
    // These pointers carry no references of their own; the pieces keep the streams alive until the
    // joined stream has been made.
    std::vector<IBlockReadStream*> raw;
    raw.reserve(pieces.size());
    for (const auto& piece : pieces)
        raw.push_back(piece.get());
    return manager_->CreateConcatBlockReadStream(raw.data(), static_cast<std::uint32_t>(raw.size()), nullptr);
}

IBlockReadStream* CSession_Impl::trackPiece(ITrackInternal* t, std::int32_t readMode)
{
    // Kept for the end, where a track whose format was changed for reading gets this one back.
    const std::int32_t f = t->GetSectorFormat();
    const bool mode2Format = f == sector_format::Mode2 || f == sector_format::Mode2Form1 || f == sector_format::Mode2Form2;
    // A recorded mode-2 track is read whole behind its header for the moment of the read, so
    // that every form converts; a re-layout meanwhile only re-registers this session.
    auto setFormat = [&](std::int32_t format) {
        building_ = false;
        t->SetSectorFormatOrThrow(format, false);
        building_ = true;
    };
    if (recorded_ && mode2Format)
        setFormat(sector_format::Mode2Alt);
    // Asked for only after the format change, so that the stream is the one for the format now
    // set.
    Ref<IBlockReadStream> stream = adopt(t->GetBlockReadStream());
    IBlockReadStream* piece = nullptr;
    const auto blockSize = static_cast<std::uint64_t>(orbx::GetReadModeBlockSize(readMode));
    if (!stream) {
        // A track made for writing that has no data yet: zero blocks over its length.
        piece = manager_->CreateNullBlockStream(blockSize, static_cast<std::uint64_t>(t->GetLength()), nullptr);
    } else if (isUserData(readMode) && t->GetTrackType() != track_type::Mode1) {
        // A track that is not mode 1 has no user data to give here. It is replaced by as many zero
        // blocks of 2048 bytes as its stream has blocks, so the tracks behind it keep their
        // positions.
        piece = manager_->CreateNullBlockStream(2048, stream->GetBlockCount(), nullptr);
    } else {
        // The format is asked for again and not taken from f, because it may have been changed
        // above.
        piece = CreateSectorFormatConverter(stream.get(), t->GetSectorFormat(), readMode, false, nullptr);
    }
    if (recorded_ && mode2Format)
        setFormat(f);
    return piece;
}

} // namespace orbx
