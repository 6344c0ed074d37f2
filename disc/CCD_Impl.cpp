/*
 * Turns the information a drive reads from its medium into a model, a list of sessions and their
 * tracks, and answers queries from that state. Attach reads the disc twice, once for structure and
 * once for identity, and hands the structure to RefreshOrThrow, which detaches the old state
 * before it builds the new one. Detach drops the sessions and the disc information, while the
 * model and structure holder stay until the next refresh or destruction. The object lock guards
 * this state and is re-entered when one operation calls another; reference counting uses a second
 * lock. Pointers returned to callers carry a reference, except those from private helpers such as
 * sessionByNumber.
 */
#include "disc/CCD_Impl.h"

#include "core/ErrorBoundary.h"
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/InterfaceNumbers.h"
#include "core/MessageReport.h"
#include "core/ErrorBoundary.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "orbx/ICDInfo.h"
#include "disc/CSessionDescriptor2STStruct.h"
#include "disc/CSession_Impl.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/IMediaBCAInfo.h"
#include "orbx/IMediaManufacturerInfo.h"
#include "orbx/IQuickFilesystemInfo.h"
#include "orbx/ISession.h"
#include "disc/TrackFactory.h"
#include "driver/BusScan.h"
#include "orbx/ISessionTrackStructure.h"
#include "trackmodel/SessionTrackModelFactories.h"
#include "orbx/DriveInfo.h"
#include "orbx/IFilesystemDiscInfo.h"
#include "orbx/ISessionTrackModel.h"

#include <algorithm>
#include <cstring>

#include "tavu/String.h"

namespace orbx {

namespace {

constexpr std::int32_t kNotPseudoAttached = -41;  // "CD: CD not pseudo attached"
constexpr std::int32_t kNotAttached = -40;        // "CD: CD not attached"
constexpr std::int32_t kStateMessageContext = 22;
constexpr std::int32_t kStateMessageLevel = 1;
constexpr std::int32_t kFirstTrackOffset = 150;
// READ DISC INFORMATION only (the disc's identity), letting only errors through.
constexpr std::uint32_t kIdentityReadQuiet = 0x802;
// Session information, table of contents, every track's information and the capacity.
constexpr std::uint32_t kStructureRead = 0x53E;
constexpr std::uint32_t kIdentityRead = 2;
constexpr std::int32_t kMountContext = 0;
constexpr std::int32_t kUnknownDiscType = -67;       // "Unknown disc type."
constexpr std::int32_t kMismatchedDisc = -42;        // "Attaching to mismatched cd"
constexpr std::int32_t kTrackWithoutSession = -6;    // "Track %02x_TRACK%h: with illegal session number found"
constexpr std::int32_t kSessionsFound = 5;           // "%d_SESSIONS% sessions found"

// Clears the field before the call, so code that re-enters during Release finds null and not a
// pointer on its way out.
template <class T> void releaseField(T*& p)
{
    if (T* old = p) {
        p = nullptr;
        old->Release();
    }
}

// Lets a getter take the caller's reference in its return expression, while its Hold is still in
// force. Null passes through.
template <class T> T* withReference(T* p)
{
    if (p)
        p->AddRef();
    return p;
}

} // namespace

CCD_Impl::CCD_Impl(IManager* manager, ICDReader_Internal* drive, const DiscCreation& creation)
    : detectAtAttach_(creation.detectAtAttach),
      detectOnFormattedMedia_(creation.detectOnFormattedMedia),
      filesystemInfoStale_(creation.filesystemInfoStale)
{
    drive_ = withReference(drive);
    // A constructor that throws never runs its destructor, so the references taken so far must be
    // dropped by hand. The critical sections are initialized after this block and need no cleanup
    // here.
    try {
        DriveInfo info{};
        if (drive_)
            drive_->GetDeviceInfo(&info);
        // Keeps the low byte as a signed number: 255 becomes -1.
        hostAdapter_ = static_cast<std::int8_t>(info.hostAdapter);
        manager_ = withReference(manager);
        void* device = nullptr;
        if (drive_ && drive_->QueryInterface(iid::StatusDevice, &device))
            statusDevice_ = static_cast<IStatusDevice*>(device);
    } catch (...) {
        releaseField(manager_);
        releaseField(drive_);
        throw;
    }
    InitializeCriticalSection(&objectLock_);
    InitializeCriticalSection(&referenceLock_);
}

CCD_Impl::~CCD_Impl()
{
    {
        // The inner scope makes Hold leave the object lock before that lock is deleted below.
        // Sessions go first, because they were built on the model and the structure holder
        // released afterwards.
        Hold hold(*this);
        releaseQuickFilesystemInfos();
        releaseField(filesystemInfo_);
        filesystemInfoStale_ = true;
        attached_ = pseudoAttached_ = false;
        releaseSessions();
        releaseField(discInfo_);
        releaseField(discInfoCopy_);
        releaseField(identityInfo_);
    }
    releaseField(statusDevice_);
    releaseField(drive_);
    releaseField(manager_);
    releaseField(model_);
    releaseField(structureHolder_);
    DeleteCriticalSection(&objectLock_);
    DeleteCriticalSection(&referenceLock_);
}

std::int32_t CCD_Impl::AddRef()
{
    // A separate lock lets references be counted while another thread holds the object lock
    // through a long disc read.
    EnterCriticalSection(&referenceLock_);
    const std::int32_t n = InterlockedIncrement(reinterpret_cast<volatile LONG*>(&references_));
    LeaveCriticalSection(&referenceLock_);
    return n;
}

std::int32_t CCD_Impl::Release()
{
    EnterCriticalSection(&referenceLock_);
    // The result is kept in a local and the lock is left before deletion, because the destructor
    // deletes this very lock and no member may be touched after it.
    const std::int32_t n = InterlockedDecrement(reinterpret_cast<volatile LONG*>(&references_));
    LeaveCriticalSection(&referenceLock_);
    if (n == 0)
        DeletingDestructor(1);
    return n;
}

bool CCD_Impl::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    EnterCriticalSection(&referenceLock_);
    // The casts matter: the two base tables lie at different addresses in the object, and a void
    // pointer must carry the one that belongs to the requested interface.
    if (interfaceNumber == iid::Main || interfaceNumber == iid::CDRom || interfaceNumber == iid::CDR)
        *out = static_cast<ICDR*>(this);
    else if (interfaceNumber == iid::SessionTrackStructureHolder)
        *out = static_cast<ISessionTrackStructureHolder*>(this);
    else
        *out = nullptr;
    // AddRef enters the reference lock a second time, which a critical section allows to the
    // thread that owns it.
    if (*out)
        AddRef();
    LeaveCriticalSection(&referenceLock_);
    return *out != nullptr;
}

void CCD_Impl::DeletingDestructor(std::uint32_t flags)
{
    // Bit 0 asks for the memory to be freed as well; without it the object is only destroyed in
    // place and its storage stays with the caller.
    if (flags & 1) {
        delete this;
    } else {
        this->~CCD_Impl();
    }
}

bool CCD_Impl::requirePseudoAttached()
{
    if (pseudoAttached_)
        return true;
    reportMessage(statusDevice_, kStateMessageContext, kStateMessageLevel, kNotPseudoAttached, {});
    return false;
}

bool CCD_Impl::requireAttached()
{
    if (attached_)
        return true;
    reportMessage(statusDevice_, kStateMessageContext, kStateMessageLevel, kNotAttached, {});
    return false;
}

// A session that a host still holds forgets the disc (and its tracks the disc and session),
// so that it answers false or null instead of reaching a disc that may be gone.
void CCD_Impl::releaseSessions()
{
    // Swapping the list out first means that a call back into the disc during Disown or Release
    // sees no sessions, and the loop cannot be disturbed by changes to sessions_.
    std::vector<CSession_Impl*> sessions;
    sessions.swap(sessions_);
    for (CSession_Impl* s : sessions) {
        s->Disown();
        s->Release();
    }
}

// Searches by session number, which is not the position in sessions_. The pointer is borrowed: it
// carries no reference and is good only while the object lock is held.
CSession_Impl* CCD_Impl::sessionByNumber(std::int32_t number)
{
    for (CSession_Impl* s : sessions_)
        if (s->GetNumber() == number)
            return s;
    return nullptr;
}

void CCD_Impl::releaseQuickFilesystemInfos()
{
    std::vector<IQuickFilesystemInfo*> infos;
    infos.swap(quickFilesystemInfos_);
    for (IQuickFilesystemInfo* q : infos)
        q->Release();
}

ICDReader_Internal* CCD_Impl::GetDrive()
{
    Hold hold(*this);
    return withReference(drive_);
}

// A failed read detaches whatever the object was before; the drive has said why.
bool CCD_Impl::Attach()
{
    return guarded(false, [&] { return AttachOrThrow(); });
}

bool CCD_Impl::AttachOrThrow()
{
    Hold hold(*this);
    ICDInfo* structure = drive_ ? drive_->ReadDiscInfo(kStructureRead) : nullptr;
    if (!structure) {
        Detach();
        return false;
    }
    // A structure can only have come from a drive, so drive_ is not null here. This second read
    // becomes the baseline that IsSameDisc compares with later.
    ICDInfo* identity = drive_->ReadDiscInfo(kIdentityRead);
    if (!identity) {
        structure->Release();
        Detach();
        return false;
    }
    bool refreshed = false;
    try {
        // Passing false asks for a real attachment. A refusal before the Detach inside leaves the
        // previous state as it was, unlike the failed reads above.
        refreshed = RefreshOrThrow(structure, false);
    } catch (...) {
        structure->Release();
        identity->Release();
        throw;
    }
    // A successful refresh holds its own reference to the structure, so the one from the read is
    // given back in either case.
    structure->Release();
    if (refreshed) {
        // This has to follow the refresh, whose Detach clears identityInfo_. The reference from
        // the read moves into the field, so no AddRef is needed.
        releaseField(identityInfo_);
        identityInfo_ = identity;
        const std::int32_t type = GetDiscType();
        // The disc stays attached when the detection cannot finish; a later enumeration retries.
        if (detectAtAttach_ || (detectOnFormattedMedia_ && (ORBX_IsDiscTypePreformatted(type) ||
                                                            ORBX_HasDiscTypeTracksAfterErase(type))))
            guardedVoid([&] { detectFilesystems(); });
    } else {
        identity->Release();
    }
    return refreshed;
}

// Can be repeated without harm, since released fields are null and the lists empty. The finalized
// and multisession flags and the transfer length keep their values from the last refresh.
bool CCD_Impl::Detach()
{
    Hold hold(*this);
    releaseQuickFilesystemInfos();
    releaseField(filesystemInfo_);
    filesystemInfoStale_ = true;
    attached_ = pseudoAttached_ = false;
    releaseSessions();
    releaseField(discInfo_);
    releaseField(discInfoCopy_);
    releaseField(identityInfo_);
    return true;
}

bool CCD_Impl::IsAttached()
{
    Hold hold(*this);
    return attached_;
}

// Also true for a fully attached disc, because a refresh sets this flag in both cases.
bool CCD_Impl::IsPseudoAttached()
{
    Hold hold(*this);
    return pseudoAttached_;
}

bool CCD_Impl::IsMultisession()
{
    Hold hold(*this);
    // Two sessions suffice whatever the flag says. A single session counts only if the disc was
    // not finalized when last refreshed, and an empty list gives false.
    return sessions_.size() >= 2 || (sessions_.size() == 1 && multisession_);
}

bool CCD_Impl::IsFinalized()
{
    Hold hold(*this);
    return finalized_;
}

bool CCD_Impl::HasDiscChanged()
{
    Hold hold(*this);
    // Counts as changed unless proved the same: a disc that is only pseudo attached, or an
    // identity read that fails, also answers true.
    if (!attached_)
        return true;
    ICDInfo* now = drive_->ReadDiscInfo(kIdentityReadQuiet);
    if (!now)
        return true;
    const bool same = IsSameDisc(now);
    now->Release();
    return !same;
}

std::int32_t CCD_Impl::GetSessionCount()
{
    Hold hold(*this);
    if (!requirePseudoAttached())
        return 0;
    return static_cast<std::int32_t>(sessions_.size());
}

ISession* CCD_Impl::GetSession(std::int32_t index)
{
    Hold hold(*this);
    // The sign is tested before the cast, since -1 as size_t would be a huge index. The index is a
    // position from 0, not a session number.
    if (!requirePseudoAttached() || index < 0 || static_cast<std::size_t>(index) >= sessions_.size())
        return nullptr;
    return withReference(static_cast<ISession*>(sessions_[static_cast<std::size_t>(index)]));
}

// Unlike GetSession this reports no message when detached; the empty list simply yields null.
ISession* CCD_Impl::GetSessionByNumber(std::int32_t number)
{
    Hold hold(*this);
    return withReference(static_cast<ISession*>(sessionByNumber(number)));
}

ITrack* CCD_Impl::GetTrackByNumber(std::int32_t number)
{
    Hold hold(*this);
    if (!requirePseudoAttached())
        return nullptr;
    for (CSession_Impl* s : sessions_)
        if (ITrack* t = s->GetTrackByNumber(number))
            return t;
    return nullptr;
}

std::int32_t CCD_Impl::GetTrackCount()
{
    Hold hold(*this);
    if (!requirePseudoAttached())
        return 0;
    std::int32_t n = 0;
    for (CSession_Impl* s : sessions_)
        n += s->GetTrackCount();
    return n;
}

ITrack* CCD_Impl::GetTrack(std::int32_t index)
{
    Hold hold(*this);
    if (!requirePseudoAttached())
        return nullptr;
    // Turns a disc-wide index into one within a session. With sessions of 3 and 2 tracks, index 4
    // passes the first, becomes 1 and selects the second track of the second session. The
    // session's GetTrack already supplies the caller's reference.
    for (CSession_Impl* s : sessions_) {
        const std::int32_t n = s->GetTrackCount();
        if (index < n)
            return s->GetTrack(index);
        index -= n;
    }
    return nullptr;
}

std::int32_t CCD_Impl::GetDiscType()
{
    Hold hold(*this);
    // Without disc information the answer is -1, the same value that RefreshOrThrow rejects as an
    // unknown type.
    return discInfo_ ? discInfo_->GetDiscTypeIndex() : -1;
}

std::uint32_t CCD_Impl::GetMaxTransferLength()
{
    Hold hold(*this);
    return maxTransferLength_;
}

std::int32_t CCD_Impl::GetLayerCount()
{
    Hold hold(*this);
    return discInfo_ ? static_cast<std::int32_t>(discInfo_->GetLayerCount()) : 0;
}

std::int64_t CCD_Impl::GetDiscInfoValue()
{
    Hold hold(*this);
    return discInfo_ ? static_cast<std::int64_t>(discInfo_->GetReadCompatibilityAddress()) : 0;
}

bool CCD_Impl::WasErased()
{
    Hold hold(*this);
    return erased_;
}

std::int32_t CCD_Impl::GetFirstTrackOffset()
{
    Hold hold(*this);
    return kFirstTrackOffset;
}

std::int32_t CCD_Impl::GetReservedValue()
{
    Hold hold(*this);
    return 0;
}

IManager* CCD_Impl::GetManager()
{
    Hold hold(*this);
    return withReference(manager_);
}

// MMC-6 6.22 READ DISC INFORMATION: the bytes that tell one disc from another (erasable bit,
// first track, session and last-session track numbers, disc identification, last lead-in and
// last possible lead-out), leaving the status bytes that change with recording.
bool CCD_Impl::IsSameDisc(ICDInfo* info)
{
    Hold hold(*this);
    if (!identityInfo_ || !info)
        return false;
    const std::uint8_t* a = identityInfo_->GetDiscInformation();
    const std::uint8_t* b = info->GetDiscInformation();
    if (!a || !b)
        return false;
    // Only bit 4 of this byte counts. Values 0x10 and 0x15 match, as they differ only in the
    // status bits below it.
    if ((a[2] & 0x10) != (b[2] & 0x10))
        return false;
    // Bytes 7 and 8 are left out of the comparison. With the memcmp below, both blocks must hold
    // at least 24 bytes.
    for (int i : {3, 4, 5, 6, 9, 10, 11})
        if (a[i] != b[i])
            return false;
    return std::memcmp(a + 12, b + 12, 12) == 0;
}

bool CCD_Impl::IsBlank()
{
    Hold hold(*this);
    if (!requirePseudoAttached())
        return false;
    return GetDiscStatus() == 0;
}

bool CCD_Impl::IsErasable()
{
    Hold hold(*this);
    if (!requirePseudoAttached())
        return false;
    return ORBX_IsDiscTypeEraseable(GetDiscType());
}

ISessionTrackStructure* CCD_Impl::GetSessionTrackStructure()
{
    Hold hold(*this);
    // This is the live model, not a snapshot, so a later RebuildLayout shows through it. It is
    // null before the first refresh.
    return withReference(static_cast<ISessionTrackStructure*>(model_));
}

ICDInfo* CCD_Impl::GetDiscInformationCopy()
{
    Hold hold(*this);
    return withReference(discInfoCopy_);
}

// Archival media tell themselves by their maker's name in the media or maker identifier, or,
// on a BD, by a mark in the burst cutting area.
bool CCD_Impl::IsArchivalMedia()
{
    constexpr std::int32_t kManufacturerInfoKind = 4, kBcaInfoKind = 16, kBdCategory = 2;
    Hold hold(*this);
    if (IInterface* got = GetDiscInfo(kManufacturerInfoKind, iid::MediaManufacturerInfo)) {
        Ref<IMediaManufacturerInfo> info = Ref<IMediaManufacturerInfo>::adopt(static_cast<IMediaManufacturerInfo*>(got));
        const auto named = [](IString* text) {
            const Ref<IString> owned = Ref<IString>::adopt(text);
            return owned && tavu::String(static_cast<const wchar_t*>(owned->GetW()))->startsWithIgnoreCase(L"MILLEN", 0);
        };
        // A DVD names its maker in the eight-byte identifier; the media type holds three
        // characters and could never carry the name alone.
        if (named(info->GetMediaId()) || named(info->GetManufacturerId()))
            return true;
    }
    // Only the BD category goes on to the burst cutting area; for other discs the maker's name has
    // already decided.
    if (!discInfo_ || ORBX_GetDiscTypeCategory(GetDiscType()) != kBdCategory)
        return false;
    IInterface* got = GetDiscInfo(kBcaInfoKind, iid::MediaBCAInfo);
    if (!got)
        return false;
    Ref<IMediaBCAInfo> bca = Ref<IMediaBCAInfo>::adopt(static_cast<IMediaBCAInfo*>(got));
    return bca->IsMarkedMedium();
}

// A block counts as 2048 bytes: 1000 blocks give 2,048,000.
std::int64_t CCD_Impl::GetCapacityBytes() { return GetCapacity() << 11; }

bool CCD_Impl::Refresh(ICDInfo* info, bool pseudo)
{
    return guarded(false, [&] { return RefreshOrThrow(info, pseudo); });
}

bool CCD_Impl::RefreshOrThrow(ICDInfo* info, bool pseudo)
{
    Hold hold(*this);
    // Nothing changes until the information has passed these tests.
    if (!info || !info->GetDiscInformation())
        return false;
    const std::int32_t discType = info->GetDiscTypeIndex();
    if (discType == -1) {
        reportMessage(statusDevice_, kMountContext, 1, kUnknownDiscType, {});
        return false;
    }
    // A disc that is only pseudo attached must be detached before a real refresh. Pseudo
    // refreshes, and repeated refreshes of an attached disc, pass this test.
    if (!pseudo && !attached_ && pseudoAttached_) {
        reportMessage(statusDevice_, kMountContext, 1, kMismatchedDisc, {});
        return false;
    }
    // Old sessions are disowned before the model and holder they use are replaced. The caller's
    // own reference must keep info alive here, since Detach may drop this object's reference to
    // the same information.
    Detach();
    info->AddRef();
    discInfo_ = info;
    discInfoCopy_ = info->Clone();
    releaseField(model_);
    model_ = CreateDiscSessionTrackModel(discInfo_);
    if (!model_)
        return false;
    // The global qualifier is needed because the member function of the same name would hide the
    // free one.
    maxTransferLength_ = ::GetMaxTransferLength(hostAdapter_, discType);
    releaseField(structureHolder_);
    structureHolder_ = new CSessionDescriptor2STStruct(discType);

    // Reads the new model, so it must come after the assignment to model_. The status of 0, 1 or 2
    // selects message 1, 2 or 3.
    const std::int32_t status = GetDiscStatus();
    reportMessage(statusDevice_, kMountContext, 2, status + 1, {});
    appendable_ = multisession_ = status != 2;
    finalized_ = status == 2;
    // The reported count comes from byte 4 of the disc information, whereas the sessions created
    // below follow the model's count.
    reportMessage(statusDevice_, kMountContext, 2, kSessionsFound,
                  {{"SESSIONS", PropertyType::Int, discInfo_->GetDiscInformation()[4]}});

    // The loops take counts and numbers from a separate copy, because sessions and tracks work on
    // model_ itself.
    auto* snapshot = static_cast<ISessionTrackStructure*>(model_->CreateCopy(iid::SessionTrackStructure));
    if (!snapshot)
        return false;
    const std::int32_t sessionCount = snapshot->GetSessionCount();
    // The initial reference of each new session belongs to the list and is dropped by
    // releaseSessions.
    for (std::int32_t i = 0; i < sessionCount; ++i)
        sessions_.push_back(new CSession_Impl(this, model_, i, structureHolder_, true));
    const std::int32_t trackCount = snapshot->GetTrackCount();
    for (std::int32_t t = 0; t < trackCount; ++t) {
        // GetTrackSession yields an index in the structure, which is first turned into a session
        // number and then looked up among the disc's sessions.
        CSession_Impl* session = sessionByNumber(snapshot->GetNumberForIndex(snapshot->GetTrackSession(t)));
        if (!session) {
            reportMessage(statusDevice_, kMountContext, 2, kTrackWithoutSession,
                          {{"TRACK", PropertyType::Int, static_cast<std::uint32_t>(snapshot->GetTrackNumber(t))}});
            // Only this track is left out; the refresh goes on with the others and can still
            // succeed.
            continue;
        }
        if (ITrackInternal* track = CreateTrackObject(manager_, this, session, model_, t, false)) {
            session->AttachTrack(track);
            track->Release();
        }
    }
    snapshot->Release();
    // Both flags are set before the sector formats are detected, so that disc operations which
    // require the state already answer during that step. An attached disc is therefore pseudo
    // attached too.
    if (!pseudo)
        attached_ = true;
    pseudoAttached_ = true;
    // Each format change re-lays out the disc, which may throw: the object is then left
    // detached rather than half refreshed.
    try {
        for (CSession_Impl* s : sessions_) {
            for (std::int32_t i = 0; i < s->GetTrackCount(); ++i) {
                Ref<ITrackInternal> track = Ref<ITrackInternal>::adopt(s->GetTrackInternal(i));
                track->DetectSectorFormat();
            }
        }
    } catch (...) {
        Detach();
        throw;
    }
    return true;
}

// Gives 0 for a disc without a model or sessions, 1 for one with sessions that is still open and 2
// for a finalized one. IsBlank and the flags set by a refresh rest on these values.
std::int32_t CCD_Impl::GetDiscStatus()
{
    Hold hold(*this);
    if (!model_ || model_->GetSessionCount() == 0)
        return 0;
    return model_->IsFinalized() ? 2 : 1;
}


// Every session enters itself again, in disc order, into the cleared model and holder. A
// session that cannot be entered throws out of here: the operations at the surface answer
// false or null for it, and the drive's CreateDisc reports it for its own attach.
void CCD_Impl::RebuildLayout()
{
    Hold hold(*this);
    // Detach clears the copy, so there is nothing to lay out for a detached disc; only the
    // file-system records are marked for a new detection.
    if (!discInfoCopy_) {
        quickFilesystemInfosStale_ = true;
        return;
    }
    // Both must be empty before the first session enters itself, or old entries would stand beside
    // the new ones. The holder's flag is set again after its Clear.
    model_->Clear();
    structureHolder_->Clear();
    structureHolder_->SetFlag(finalized_);
    // A session's update reaches back into the disc, but never adds or drops sessions.
    for (CSession_Impl* s : sessions_)
        s->Update(discInfo_);
}

void CCD_Impl::PrepareSessions(std::int32_t count)
{
    Hold hold(*this);
    // Limits the count to the list: -1 gives 0, and 5 with three sessions gives 3. The negative
    // test comes first because the cast would turn -1 into a huge number.
    const std::size_t n = count < 0 ? 0 : std::min(static_cast<std::size_t>(count), sessions_.size());
    for (std::size_t i = 0; i < n; ++i)
        sessions_[i]->Refit();
}

} // namespace orbx
