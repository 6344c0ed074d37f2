/*
 * Turns a source disc into a disc image, one session at a time, and judges which discs may serve
 * as source or target. SetSource drives the rest: it checks the disc, keeps it, hands build
 * parameters to the option-filter providers and rebuilds the target list from the disc's
 * structure. CreateDiscImage needs both a source and a project, so SetSource and SetProject must
 * have succeeded first. The size methods and the target check read the kept source again at each
 * call, and refusals go to the status device fixed at creation.
 */
#include "image/CCopyDiscImageCreator.h"

#include "core/DiscType.h"
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "disc/AcceptableDiscTypes.h"
#include "orbx/IAcceptableDiscTypes.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/IDiscType.h"
#include "orbx/ISession.h"
#include "orbx/ISessionTrackStructureHolder.h"
#include "orbx/ITrack.h"
#include "disc/SectorFormat.h"
#include "orbx/DriveInfo.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessionDesc_Impl.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "image/TargetDiscTypes.h"
#include "orbx/IProject.h"
#include "core/ProjectManager.h"
#include "orbx/ISessionTrackStructure.h"

#include <cstring>
#include <new>

namespace orbx {

namespace {

namespace msg {
inline constexpr std::int32_t NotWritable = -77;
inline constexpr std::int32_t NotEmpty = -78;
inline constexpr std::int32_t Empty = -80;
inline constexpr std::int32_t NotCompatible = -82;
} // namespace msg

constexpr std::int32_t kSourceOrigin = 30, kTargetOrigin = 31;
constexpr std::int32_t kImageProgress = 8;
constexpr std::int32_t kDiscTypeInfo = 2;
constexpr std::int32_t kCdBlockSize = 2352, kOtherBlockSize = 2048;

// Read as 2048-byte user data only when every track is Mode 1 user data; any other track
// makes the whole session raw.
ReadMode sessionReadMode(CSessionDesc_Impl& desc)
{
    // A session is read through one stream with one block size, so a single other track settles
    // the mode for all of them. A session without tracks falls through to user data.
    for (std::int32_t i = 0; i < desc.GetTrackCount(); ++i)
        if (desc.GetSectorFormat(i) != sector_format::Mode1)
            return read_mode::Raw;
    return read_mode::UserData;
}

// An unlisted type counts as Mixed. In SetSource one such track makes the whole disc Mixed.
TrackKind kindOfTrackType(std::int32_t type)
{
    switch (type) {
    case track_type::Mode1:
        return TrackKind::Mode1;
    case track_type::Mode2:
        return TrackKind::Mode2;
    case track_type::Audio:
        return TrackKind::Audio;
    default:
        return TrackKind::Mixed;
    }
}

bool driveAddress(ICDR* disc, DriveInfo* info)
{
    Ref<ICDReader_Internal> drive = Ref<ICDReader_Internal>::adopt(disc->GetDrive());
    // Cleared before the drive is asked, so the structure has defined contents even when the
    // result is false.
    std::memset(info, 0, sizeof *info);
    return drive && drive->GetDeviceInfo(info);
}

} // namespace

CCopyDiscImageCreator* CCopyDiscImageCreator::create(IStatusDevice* statusDevice)
{
    auto* creator = new (std::nothrow) CCopyDiscImageCreator;
    if (!creator)
        return nullptr;
    // Takes over the reference the object was born with. If init fails, hold releases it and the
    // half-built creator goes with it; on success detach passes that reference to the caller.
    Ref<CCopyDiscImageCreator> hold = Ref<CCopyDiscImageCreator>::adopt(creator);
    return creator->init(statusDevice) ? hold.detach() : nullptr;
}

bool CCopyDiscImageCreator::init(IStatusDevice* statusDevice)
{
    try {
        statusDevice_ = Ref<IStatusDevice>::adopt(ProjectStatusDevice(statusDevice));
        sourceDiscTypes_ = Ref<IAcceptableDiscTypes>::adopt(CreateAcceptableDiscTypes());
        if (!sourceDiscTypes_)
            return false;
        sourceDiscTypes_->AddMask(nullptr, nullptr, 0, -1, -1, -1);
        providers_.SetEnabled(false);
        // With no source yet this yields a list without targets. The list itself must exist, since
        // CheckTarget and GetAcceptableDiscTypes call into it directly.
        rebuildTargetDiscTypes();
        return bool(targetDiscTypes_);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

CCopyDiscImageCreator::~CCopyDiscImageCreator()
{
    // The providers are switched off before any reference goes. The explicit resets also set the
    // release order, which would otherwise be the reverse of the declarations.
    providers_.SetEnabled(false);
    statusDevice_.reset();
    source_.reset();
    project_.reset();
    sourceDiscTypes_.reset();
    targetDiscTypes_.reset();
}

bool CCopyDiscImageCreator::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    switch (interfaceNumber) {
    case iid::Main:
    case iid::DiscImageCreator:
    case iid::SourceDiscImageCreator:
    case iid::CopyDiscImageCreator:
        *out = static_cast<ICopyDiscImageCreator*>(this);
        AddRef();
        return true;
    // An unknown number clears the result and ends here; the base class is not asked.
    default:
        *out = nullptr;
        return false;
    }
}

void CCopyDiscImageCreator::rebuildTargetDiscTypes()
{
    // Starting from a new list keeps targets of the previous source from lingering. Each early
    // return below leaves the list without targets.
    targetDiscTypes_ = Ref<IAcceptableDiscTypes>::adopt(CreateAcceptableDiscTypes());
    if (!source_ || !targetDiscTypes_)
        return;
    Ref<ISessionTrackStructureHolder> holder =
        queryAs<ISessionTrackStructureHolder>(source_.get(), iid::SessionTrackStructureHolder);
    Ref<ISessionTrackStructure> structure =
        Ref<ISessionTrackStructure>::adopt(holder ? holder->GetSessionTrackStructure() : nullptr);
    holder.reset();
    if (!structure)
        return;
    TargetTypeRule rule;
    // One session with one track leaves the flag false; a second session or a second track is
    // enough to set it.
    rule.leaveOutDvdRw = structure->GetSessionCount() >= 2 || structure->GetTrackCount() >= 2;
    rule.neededBlocks = GetImageSizeInBlocks();
    AddTargetDiscTypes(targetDiscTypes_.get(), structure.get(), rule);
}

IOptionsFilterProviderAndListener* CCopyDiscImageCreator::GetOptionsFilterProvider(ICDWriter* drive,
                                                                                  std::int32_t discType)
{
    return providers_.GetProvider(drive, discType);
}

IDiscImage* CCopyDiscImageCreator::CreateDiscImage()
{
    if (!project_ || !source_)
        return nullptr;
    try {
        Ref<CSessionedDiscImage_Impl> image = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl);
        if (statusDevice_)
            statusDevice_->SetProgress(kImageProgress, 0);
        const std::int32_t count = source_->GetSessionCount();
        // The lengths are summed in a pass of their own because each verifier needs its session's
        // share of the total when it is made. Sessions of 300000 and 100000 blocks weigh 0.75 and
        // 0.25.
        std::int64_t total = 0;
        for (std::int32_t i = 0; i < count; ++i)
            if (Ref<ISession> session = Ref<ISession>::adopt(source_->GetSession(i)))
                total += session->GetLength();
        for (std::int32_t i = 0; i < count; ++i) {
            Ref<ISession> session = Ref<ISession>::adopt(source_->GetSession(i));
            // One unreadable session gives up the whole image; the partly filled one is released
            // on return.
            if (!session)
                return nullptr;
            // Sessions of no length weigh nothing rather than dividing by zero.
            const double weight = total > 0 ? double(session->GetLength()) / double(total) : 0.0;
            const SessionLayout* layout = session->GetLayout();
            if (!layout)
                return nullptr;
            Ref<CSessionDesc_Impl> desc = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl(layout));
            const ReadMode readMode = sessionReadMode(*desc);
            Ref<IBlockReadStream> stream = Ref<IBlockReadStream>::adopt(session->CreateBlockReadStream(readMode));
            session.reset();
            if (!stream)
                return nullptr;
            // The descriptor must state the same mode the stream was opened with, or the block
            // size announced for the session would not match the data delivered.
            desc->SetReadMode(readMode);
            desc->SetBlockSize(GetReadModeBlockSize(readMode));
            Ref<CSessionData_Impl> data = Ref<CSessionData_Impl>::adopt(new CSessionData_Impl(desc.get(), stream.get()));
            Ref<IDiscImageVerifier> verifier =
                Ref<IDiscImageVerifier>::adopt(image->CreateVerifier(data.get(), weight, statusDevice_.get()));
            image->AddSession(data.get(), verifier.get());
            // The index counts from 0, so four sessions report 0, 25, 50 and 75; the 100 follows
            // after the loop.
            if (statusDevice_)
                statusDevice_->SetProgress(kImageProgress, i * 100 / count);
        }
        if (statusDevice_)
            statusDevice_->SetProgress(kImageProgress, 100);
        return image.detach();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::int64_t CCopyDiscImageCreator::GetImageSizeInBlocks()
{
    return source_ ? source_->GetLastSessionEnd() : 0;
}

std::int64_t CCopyDiscImageCreator::sourceBlockSize()
{
    if (!source_)
        return 0;
    Ref<IInterface> info = Ref<IInterface>::adopt(source_->GetDiscInfo(kDiscTypeInfo, iid::DiscType));
    Ref<IDiscType> type = queryAs<IDiscType>(info.get(), iid::DiscType);
    if (!type)
        return 0;
    return type->GetCategory() == static_cast<std::int32_t>(DiscCategory::CD) ? kCdBlockSize : kOtherBlockSize;
}

std::int64_t CCopyDiscImageCreator::GetImageSizeInBytes()
{
    // The block size follows the disc's category, not the sessions' read mode: 1000 blocks make
    // 2352000 bytes on a CD, even where a session is read as user data, and 2048000 on other
    // discs.
    return GetImageSizeInBlocks() * sourceBlockSize();
}

std::int64_t CCopyDiscImageCreator::BlocksToBytes(std::int64_t blocks)
{
    const std::int64_t end = GetImageSizeInBlocks();
    // With an end of 1000 on a disc that is no CD, 900 blocks give -100 * 2048 = -204800, and 1000
    // or more give 0.
    return blocks < end ? (blocks - end) * sourceBlockSize() : 0;
}

bool CCopyDiscImageCreator::CheckTarget(ICDR* disc)
{
    // The capacity limit is set from the current source before each check, since the masks are
    // tested against it.
    targetDiscTypes_->SetMinimumCapacity(GetImageSizeInBlocks());
    if (targetDiscTypes_->AcceptsDisc(disc, nullptr))
        return true;
    // The reason is sought only after the refusal, and the first match wins: a disc that is
    // neither writable nor blank is reported as -77, not -78. A null disc keeps -82.
    std::int32_t id = msg::NotCompatible;
    if (disc) {
        // DVD-RW counts as overwritten in place here, as in the target list.
        if (GetDiscTypeOverwriteClass(disc->GetDiscType(), true) == OverwriteClass::InPlace)
            id = msg::NotCompatible;
        else if (!disc->CanBeWritten())
            id = msg::NotWritable;
        else if (!disc->IsBlank())
            id = msg::NotEmpty;
    }
    ReportDiscRefusal(statusDevice_.get(), kTargetOrigin, id, disc);
    return false;
}

IAcceptableDiscTypes* CCopyDiscImageCreator::GetAcceptableDiscTypes()
{
    targetDiscTypes_->SetMinimumCapacity(GetImageSizeInBlocks());
    return targetDiscTypes_->Clone();
}

bool CCopyDiscImageCreator::NeedsImageFile(ICDR* disc)
{
    if (!source_)
        return false;
    if (!disc)
        return true;
    DriveInfo a, b;
    // If either drive cannot tell its address, the two count as different drives.
    if (!driveAddress(disc, &a) || !driveAddress(source_.get(), &b))
        return false;
    // All three parts must agree. One drive cannot hold source and target at once, so the data has
    // to be stored in between.
    return a.hostAdapter == b.hostAdapter && a.target == b.target && a.lun == b.lun;
}

bool CCopyDiscImageCreator::NeedsErase(ICDR* disc)
{
    return MustEraseBeforeWriting(disc);
}

bool CCopyDiscImageCreator::SetProject(IProject* project)
{
    // A refused project, null included, leaves the earlier one in place.
    if (!AcceptsProject(project))
        return false;
    project_ = Ref<IProject>(project);
    return true;
}

bool CCopyDiscImageCreator::hasProjectType(IProject* project, const wchar_t* type) const
{
    IManager* manager = ProjectManager();
    if (!project || !manager)
        return false;
    Ref<IString> own = Ref<IString>::adopt(project->GetType());
    Ref<IString> wanted = Ref<IString>::adopt(manager->CreateStringWUTF8(type, -1));
    const char* a = own ? own->GetA() : nullptr;
    const char* b = wanted ? wanted->GetA() : nullptr;
    // The type is compared without regard to case; a string that cannot be had counts as no match.
    return a && b && _stricmp(a, b) == 0;
}

bool CCopyDiscImageCreator::AcceptsProject(IProject* project)
{
    return hasProjectType(project, L"project.copydisc");
}

IProject* CCopyDiscImageCreator::GetProject()
{
    // The temporary Ref adds a reference and detach gives it to the caller, who must release it.
    // Null without a project.
    return Ref<IProject>(project_).detach();
}

IAcceptableDiscTypes* CCopyDiscImageCreator::GetSourceAcceptableDiscTypes()
{
    return Ref<IAcceptableDiscTypes>(sourceDiscTypes_).detach();
}

bool CCopyDiscImageCreator::CheckSource(ICDR* disc)
{
    if (!disc)
        return false;
    if (sourceDiscTypes_->AcceptsDisc(disc, nullptr))
        return true;
    // Only the presence of the interface matters here; the reference gained is dropped at once.
    if (!queryAs<ICDR>(disc, iid::CDR)) {
        ReportDiscRefusal(statusDevice_.get(), kSourceOrigin, msg::NotCompatible, disc);
        return false;
    }
    if (disc->IsBlank()) {
        ReportDiscRefusal(statusDevice_.get(), kSourceOrigin, msg::Empty, disc);
        return false;
    }
    // Refused by the list for some other reason: the caller gets false, but nothing is reported.
    return false;
}

bool CCopyDiscImageCreator::SetSource(ICDR* disc)
{
    // A refused disc leaves the former source and its providers untouched. Null skips the check
    // and clears the source, which empties the target list and disables the providers.
    if (disc && !CheckSource(disc))
        return false;
    source_ = Ref<ICDR>(disc);
    if (disc) {
        BuildParameters p;
        std::int32_t kind = -2;  // no track yet
        const std::int32_t tracks = disc->GetTrackCount();
        for (std::int32_t i = 0; i < tracks; ++i) {
            Ref<ITrack> track = Ref<ITrack>::adopt(disc->GetTrack(i));
            const std::int32_t k = static_cast<std::int32_t>(kindOfTrackType(track ? track->GetTrackType() : 0));
            // The first track sets the kind and a differing one turns it to Mixed, which then
            // stays: Audio, Mode1, Mode1 gives 0, -1, -1.
            if (kind == -2)
                kind = k;
            else if (kind != k)
                kind = static_cast<std::int32_t>(TrackKind::Mixed);
        }
        // The counts of existing sessions and tracks keep their default of 0, so everything on the
        // source counts as new.
        p.newSessions = disc->GetSessionCount();
        p.newTracks = tracks;
        p.preferSessionAtOnce = true;
        p.imageKind = 1;
        p.trackKind = static_cast<TrackKind>(kind);
        p.formattingAllowed = true;
        providers_.SetParameters(p);
    }
    // Must follow the change of source_, from which the list is built. The providers are enabled
    // last, once their parameters are set.
    rebuildTargetDiscTypes();
    providers_.SetEnabled(bool(source_));
    return true;
}

bool CCopyDiscImageCreator::IsSourceDisc(ICDR* disc)
{
    return source_ && disc && source_->IsSameDiscAs(disc);
}

ICDR* CCopyDiscImageCreator::GetSource()
{
    return Ref<ICDR>(source_).detach();
}

} // namespace orbx
