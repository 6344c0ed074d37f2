/*
 * Keeps the settings, source disc, weak streams and volume builder of a data disc project, along
 * with the images made from them. An instance comes from create, which constructs it and then runs
 * construct for the steps that can fail. The builder reaches back through callbacks, the project
 * parameters through listener calls, and the images through a small owner object that also lists
 * the weak streams for them. None of the three may call in after the creator is gone, so the
 * destructor cuts these ties itself. Images can outlive the creator once they are detached.
 */
#include "image/CISOMSImageCreator.h"

#include "orbx/IString.h"
#include "disc/AcceptableDiscTypes.h"
#include "disc/DiscOverwriteClass.h"
#include "core/CStatusDeviceFilter.h"
#include "fs/CISODataComponentNameConverter.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"
#include "fs/CISOVolumeBuilder.h"
#include "orbx/FilesystemExports.h"
#include "image/CISOMSDiscImage.h"
#include "image/CISOMSFragmentedDiscImage.h"
#include "orbx/DataDiscExports.h"
#include "core/ProjectManager.h"

#include <cstdio>
#include <new>

namespace orbx {

namespace {

// The volume builder's files count as large from 2^32 bytes on (low word, high word).
constexpr std::uint32_t kThresholdLow = 0, kThresholdHigh = 1;
// What the ISO file system is made with: level 2 names, Joliet.
constexpr std::uint32_t kFilesystemFlags = 25;
// The status filter turns the builder's layout progress into one step of eight.
constexpr std::int32_t kWatchedProgress = 4, kProgressSteps = 1, kOuterProgress = 8;
// The gap in front of the volume that the image sizes count: 150 blocks of 2048 bytes.
constexpr std::int64_t kPregapBytes = 150 * 2048;

} // namespace

// Works with the project manager and starts without a project.
CISOMSImageCreator* CISOMSImageCreator::create(IStatusDevice* statusDevice)
{
    return create(ProjectManager(), nullptr, statusDevice);
}

CISOMSImageCreator* CISOMSImageCreator::create(IManager* manager, IProject* project, IStatusDevice* statusDevice)
{
    if (!manager)
        return nullptr;
    // When construct fails, the Ref drops the half-made creator and the full destructor runs, so
    // the destructor has to cope with members that were never set. Running out of memory also ends
    // in null; no exception for it leaves this function.
    try {
        Ref<CISOMSImageCreator> creator = Ref<CISOMSImageCreator>::adopt(new CISOMSImageCreator(manager, statusDevice));
        if (!creator->construct(project))
            return nullptr;
        return creator.detach();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CISOMSImageCreator::CISOMSImageCreator(IManager* manager, IStatusDevice* statusDevice)
    : builder_(Ref<CISOVolumeBuilder>::adopt(new CISOVolumeBuilder(manager, statusDevice, kThresholdLow, kThresholdHigh))),
      manager_(manager)
{
    // The filter is kept in a member of its own so that SetStatusDevice can return to it when it
    // is given null.
    defaultStatusDevice_ = Ref<CStatusDeviceFilter>::adopt(
        new CStatusDeviceFilter(statusDevice, kWatchedProgress, kProgressSteps, kOuterProgress));
    statusDevice_ = Ref<IStatusDevice>(defaultStatusDevice_.get());
}

bool CISOMSImageCreator::construct(IProject* project)
{
    builder_->SetOptions(std::uint32_t(imageKind_));
    builder_->SetStatusDevice(statusDevice_.get());
    filesystem_ = Ref<IFilesystem>::adopt(ORBX_CreateIsoFilesystem(manager_.get(), kFilesystemFlags));
    primaryDiscTypes_ = Ref<IAcceptableDiscTypes>::adopt(CreateAcceptableDiscTypes());
    secondaryDiscTypes_ = Ref<IAcceptableDiscTypes>::adopt(CreateAcceptableDiscTypes());
    if (!filesystem_ || !primaryDiscTypes_ || !secondaryDiscTypes_)
        return false;
    // Sources: any writable disc. Targets: a blank disc that is written once, any erasable
    // disc, and a CD-RW that holds something.
    primaryDiscTypes_->AddMask(nullptr, nullptr, -1, 1, -1, -1);
    // The numbers after the names stand for blank, writable, erasable and minimum blocks, where 1
    // asks for yes, 0 for no and -1 sets no condition. This mask takes blank, writable discs that
    // cannot be erased.
    secondaryDiscTypes_->AddMask(nullptr, nullptr, 1, 1, 0, -1);
    secondaryDiscTypes_->AddMask(nullptr, nullptr, -1, 1, 1, -1);
    secondaryDiscTypes_->AddMask("CD-RW", "CD", 0, -1, -1, -1);

    // The builder gets a plain pointer to this object as its context, which is why the destructor
    // takes the volume callback back before it lets the builder go.
    builder_->SetVolumeProvider(&CISOMSImageCreator::provideVolume, this);
    builder_->SetFlagsProvider(&CISOMSImageCreator::provideFlags, this);
    // The option providers stay off while there is no data component; SetImageKind keeps to the
    // same rule.
    providers_.SetEnabled(false);

    IUDFSettings* udf = nullptr;
    if (!ORBX_Project_CreateUDFSettings(&udf))
        return false;
    defaultUDFSettings_ = Ref<IUDFSettings>::adopt(udf);
    if (!defaultUDFSettings_->SetRevision(0x102))
        return false;
    // The defaults stay as they are made here, and the settings in use start as a copy of them.
    // The ISO 9660 settings below follow the same pattern.
    udfSettings_ = Ref<IUDFSettings>::adopt(defaultUDFSettings_->Clone());
    IISO9660Settings* iso = nullptr;
    if (!ORBX_Project_CreateISO9660Settings(&iso))
        return false;
    defaultISOSettings_ = Ref<IISO9660Settings>::adopt(iso);
    if (!defaultISOSettings_->SetLevel(0))
        return false;
    isoSettings_ = Ref<IISO9660Settings>::adopt(defaultISOSettings_->Clone());
    if (!udfSettings_ || !isoSettings_)
        return false;
    // The project comes last, when the file system, the disc masks and both pairs of settings
    // exist.
    SetProject(project);
    return true;
}

CISOMSImageCreator::~CISOMSImageCreator()
{
    // The streams go one at a time from the back, so the list is already without an entry's
    // successors when that entry is released.
    while (!streams_.empty())
        streams_.pop_back();
    previousFilesystemsInUse_.reset();
    sourceFilesystems_.reset();
    providers_.SetEnabled(false);
    // Null when construct failed before there was a project. Otherwise the parameters must forget
    // this listener, or their next change would call a destroyed object.
    if (params_)
        params_->RemoveListener(this);
    // Cleared before the reference is dropped, as the builder lives on if someone else still holds
    // it.
    builder_->SetVolumeProvider(nullptr, nullptr);
    builder_->SetDataComponent(nullptr);
    builder_.reset();
    // Detaches the images as well, so one that is still in other hands no longer calls back.
    ReleaseImages();
}

// ---- IInterface on every face ----

std::int32_t CISOMSImageCreator::AddRef() { return ++count_; }

std::int32_t CISOMSImageCreator::Release()
{
    // Once the object is deleted no member may be read, so the result is a plain 0.
    if (--count_ > 0)
        return count_;
    delete this;
    return 0;
}

bool CISOMSImageCreator::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    // Each face is a base at its own address, so the pointer handed out has to be the one of the
    // face asked for. All faces share one count, and the single AddRef below serves whichever was
    // chosen. An unknown number gives null and leaves the count alone.
    switch (interfaceNumber) {
    case iid::Main:
    case iid::DiscImageCreator:
    case iid::DataDiscImageCreator:
        *out = primaryFace();
        break;
    case iid::ProjectParamsListener:
        *out = static_cast<IProjectParamsListener*>(this);
        break;
    case iid::StreamedDiscImageCreator:
        *out = static_cast<IStreamedDiscImageCreator*>(this);
        break;
    case iid::SourceDiscImageCreator:
    case iid::MultisessionDiscImageCreator:
    case iid::MultisessionDataDiscImageCreator:
        *out = static_cast<IMultisessionDiscImageCreator*>(multisessionFace());
        break;
    default:
        *out = nullptr;
        return false;
    }
    AddRef();
    return true;
}

void CISOMSImageCreator::DeletingDestructor(std::uint32_t flags)
{
    // Without the Free flag only the destructor runs, and the storage remains the caller's to
    // release.
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CISOMSImageCreator();
}

// ---- The creator contract ----

IOptionsFilterProviderAndListener* CISOMSImageCreator::GetOptionsFilterProvider(ICDWriter* drive, std::int32_t discType)
{
    return providers_.GetProvider(drive, discType);
}

std::int64_t CISOMSImageCreator::GetImageSizeInBytes()
{
    // Without a volume the size is 0, with no gap counted either. An estimate of 20480 bytes gives
    // 327680 with the gap, which GetImageSizeInBlocks turns into 160.
    return volume_ ? volume_->EstimateSize(0, 0) + kPregapBytes : 0;
}

std::int64_t CISOMSImageCreator::GetImageSizeInBlocks() { return GetImageSizeInBytes() / 2048; }

IAcceptableDiscTypes* CISOMSImageCreator::GetAcceptableDiscTypes()
{
    // The minimum is brought up to the volume's present size before the copy is made. The caller's
    // copy does not follow later changes, so it has to be fetched again once the content has
    // grown.
    secondaryDiscTypes_->SetMinimumCapacity(GetImageSizeInBlocks());
    return secondaryDiscTypes_->Clone();
}

bool CISOMSImageCreator::NeedsImageFile(ICDR* disc)
{
    // All three have to hold: a target disc, a stream controller, and a disc that is not
    // overwritten in place.
    return disc && streamController_ && GetDiscOverwriteClass(disc) != OverwriteClass::InPlace;
}

// The temporary Ref takes a reference and detach passes it to the caller, who has to release it.
// The other getters written this way follow the same rule.
IProject* CISOMSImageCreator::GetProject() { return Ref<IProject>(project_).detach(); }

bool CISOMSImageCreator::SetImageKind(std::int32_t kind)
{
    imageKind_ = kind;
    // The builder has to learn the new kind even without a data component; the build parameters
    // are pushed again only when there is one.
    builder_->SetOptions(std::uint32_t(kind));
    if (!dataComponent_)
        providers_.SetEnabled(false);
    else
        pushBuildParameters(currentImageMode());
    return true;
}

void CISOMSImageCreator::SetStatusDevice(IStatusDevice* device)
{
    // Null brings back the filter made in the constructor; it does not switch status reports off.
    statusDevice_ = device ? Ref<IStatusDevice>(device) : Ref<IStatusDevice>(defaultStatusDevice_.get());
    builder_->SetStatusDevice(statusDevice_.get());
}

// ---- The data-disc face ----

std::int64_t CISOMSImageCreator::GetFreeSpace(std::int32_t extraFiles, std::int32_t extraFolders,
                                              std::int64_t capacityBlocks)
{
    // A capacity of -1 stands for the room left on the source disc. For 1000 blocks and a volume
    // estimated at 409600 bytes, 2048000 less 409600 and the gap's 307200 leaves 1331200. The
    // result turns negative when the volume does not fit.
    std::int64_t bytes = capacityBlocks == -1 ? GetFreeSpaceInBytes() : capacityBlocks * 2048;
    if (volume_)
        bytes -= volume_->EstimateSize(extraFiles, extraFolders) + kPregapBytes;
    return bytes;
}

// The getters give out copies, so what a caller changes in them does not reach the creator's own
// settings.
IUDFSettings* CISOMSImageCreator::GetUDFSettings() { return udfSettings_->Clone(); }
IUDFSettings* CISOMSImageCreator::GetDefaultUDFSettings() { return defaultUDFSettings_->Clone(); }
IISO9660Settings* CISOMSImageCreator::GetISO9660Settings() { return isoSettings_->Clone(); }
IISO9660Settings* CISOMSImageCreator::GetDefaultISO9660Settings() { return defaultISOSettings_->Clone(); }

// The order matters: the source is asked whether it is blank only after the first test has ruled
// out null.
bool CISOMSImageCreator::StartsFreshDisc() { return !source_ || overwrite_ || source_->IsHeuristicallyBlank(); }

// The wish for the layout is kept but has no effect while a session is being added to a disc that
// holds something. It counts again as soon as the disc is started afresh.
bool CISOMSImageCreator::IsDVDVideoLayoutActive() { return dvdVideoLayout_ && StartsFreshDisc(); }

void CISOMSImageCreator::SetDVDVideoLayout(bool active)
{
    // Stored before the builder applies its flags, so that whatever it asks of this creator
    // meanwhile already sees the new layout.
    dvdVideoLayout_ = active;
    builder_->ApplyFilesystemFlags();
}

IDataComponentNameConverter* CISOMSImageCreator::CreateNameConverter()
{
    if (!dataComponent_)
        return nullptr;
    // No converter is needed when no flag is set, so null can mean that as well as no data
    // component or no memory.
    const std::uint32_t flags = ComputeFilesystemFlags();
    if (flags == fs_flag::None)
        return nullptr;
    return new (std::nothrow) CISODataComponentNameConverter(flags);
}

std::uint32_t CISOMSImageCreator::ComputeFilesystemFlags()
{
    return filesystemFlags(dataComponent_.get(), builder_->HasLargeFiles());
}

// ---- Weak streams ----

std::int32_t CISOMSImageCreator::AddStream(IInterface* stream, double weight)
{
    if (!stream)
        return -1;
    // The weak face is looked up once and stays null for a stream that has none. Such a stream
    // still takes an index here, while COwner passes over it when it numbers the weak ones.
    streams_.push_back({Ref<IInterface>(stream), queryAs<IWeakReadStream>(stream, iid::WeakReadStream), weight});
    return std::int32_t(streams_.size()) - 1;
}

IInterface* CISOMSImageCreator::GetStream(std::int32_t index)
{
    // The index has to be that of an existing entry, at least 0 and below the number of streams.
    return Ref<IInterface>(streams_[std::size_t(index)].stream).detach();
}

IString* CISOMSImageCreator::GetStreamLocator(std::int32_t index)
{
    // The locator is formed from the weak face's address, so a stream without that face has none.
    IWeakReadStream* weak = streams_[std::size_t(index)].weak.get();
    if (!weak)
        return nullptr;
    char text[48];
    std::snprintf(text, sizeof text, "weakreadstream:%p", static_cast<void*>(weak));
    return manager_->CreateString(text, -1);
}

void CISOMSImageCreator::RemoveStreamAt(std::int32_t index)
{
    // The entries behind the removed one move down by one, so indexes handed out for them earlier
    // no longer fit.
    streams_.erase(streams_.begin() + index);
}

void CISOMSImageCreator::RemoveStream(IInterface* stream)
{
    // Comparing weak faces finds the stream whichever of its interfaces is passed in. A stream
    // without a weak face is not removed this way, only through RemoveStreamAt.
    Ref<IWeakReadStream> weak = queryAs<IWeakReadStream>(stream, iid::WeakReadStream);
    if (!weak)
        return;
    // Goes backwards because each removal shifts what lies behind it. For A, B, A the entries 2
    // and 0 go, and B is not skipped.
    for (std::size_t i = streams_.size(); i-- > 0;)
        if (streams_[i].weak.get() == weak.get())
            RemoveStreamAt(std::int32_t(i));
}

void CISOMSImageCreator::SetStreamController(IImageStreamListener* controller)
{
    streamController_ = Ref<IImageStreamListener>(controller);
}

IImageStreamListener* CISOMSImageCreator::GetStreamController() { return Ref<IImageStreamListener>(streamController_).detach(); }

// ---- The parameters' notifications ----

void CISOMSImageCreator::OnImageModeChanging(IProjectParams*, std::int32_t newMode)
{
    // An image already made keeps the flag it was made with. If the new mode calls for the other
    // one, the volume is reset before the new parameters go to the builder.
    const bool flag = newMode == 1;
    if ((sessionedImage_ && sessionedImage_->GetImageFlag() != flag) ||
        (fragmentedImage_ && fragmentedImage_->GetImageFlag() != flag))
        resetVolume();
    pushBuildParameters(newMode);
}

void CISOMSImageCreator::OnDiscIdChanging(IProjectParams*, IString* newValue)
{
    // The source is given up when the new id is not its own; a null id leaves it in place.
    if (source_ && newValue && !source_->MatchesDiscId(newValue))
        SetSource(nullptr);
}

void CISOMSImageCreator::OnDiscTypeNameChanging(IProjectParams*, IString* newValue)
{
    // Images already made are told directly, each only if it exists. The category name below is
    // passed on in the same way.
    if (sessionedImage_)
        sessionedImage_->SetDiscTypeName(newValue);
    if (fragmentedImage_)
        fragmentedImage_->SetDiscTypeName(newValue);
}

void CISOMSImageCreator::OnDiscCategoryNameChanging(IProjectParams*, IString* newValue)
{
    if (sessionedImage_)
        sessionedImage_->SetDiscCategoryName(newValue);
    if (fragmentedImage_)
        fragmentedImage_->SetDiscCategoryName(newValue);
}

// ---- The source face ----

IAcceptableDiscTypes* CISOMSImageCreator::GetSourceAcceptableDiscTypes() { return primaryDiscTypes_->Clone(); }

bool CISOMSImageCreator::IsSourceDisc(ICDR* disc) { return source_ && disc && disc->IsSameDiscAs(source_.get()); }

ICDR* CISOMSImageCreator::GetSource() { return Ref<ICDR>(source_).detach(); }

// ---- The multisession face ----

std::int64_t CISOMSImageCreator::GetFreeSpaceInBytes()
{
    // -1 tells that there is no source to measure, as opposed to 0 for a full disc.
    if (!source_)
        return -1;
    // The new session's gap of 150 blocks is taken off too. With a capacity of 100000 blocks and a
    // session start of 20000, 79850 blocks remain, or 163532800 bytes.
    return (source_->GetCapacity() - sessionStart_ - 150) * 2048;
}

std::int64_t CISOMSImageCreator::GetFreeSpaceFor(std::int32_t extraFiles, std::int32_t extraFolders)
{
    return GetFreeSpace(extraFiles, extraFolders, -1);
}

std::int64_t CISOMSImageCreator::EstimateGrowth(std::int32_t extraFiles, std::int32_t extraFolders)
{
    // The result is the difference of two estimates, so the gap does not come into it. -1 reports
    // a missing volume or a negative count.
    if (!volume_ || extraFiles < 0 || extraFolders < 0)
        return -1;
    return volume_->EstimateSize(extraFiles, extraFolders) - volume_->EstimateSize(0, 0);
}

void CISOMSImageCreator::ClearAcceptableDiscTypes(bool primary)
{
    (primary ? primaryDiscTypes_ : secondaryDiscTypes_)->RemoveAllMasks();
}

void CISOMSImageCreator::AddAcceptableDiscType(bool primary, const char* typeName, const char* categoryName,
                                               std::int32_t blank, std::int32_t writable, std::int32_t erasable,
                                               std::int64_t minimumBlocks)
{
    (primary ? primaryDiscTypes_ : secondaryDiscTypes_)
        ->AddMask(typeName, categoryName, blank, writable, erasable, minimumBlocks);
}

// ---- The images ----

void CISOMSImageCreator::ReleaseFragmentedImage(IInterface* image)
{
    // Null releases whatever image is held; any other pointer has to be the image held here, or
    // nothing happens.
    if (!fragmentedImage_ || (image && image != static_cast<IInterface*>(fragmentedImage_.get())))
        return;
    // The image goes before the volume is unbuilt. Its owner is still attached at this point, so
    // its destructor leaves the unbuilding to the lines below.
    fragmentedImage_.reset();
    if (volume_)
        volume_->Unbuild();
}

void CISOMSImageCreator::ReleaseSessionedImage(IInterface* image)
{
    if (!sessionedImage_ || (image && image != static_cast<IInterface*>(sessionedImage_.get())))
        return;
    sessionedImage_.reset();
    if (volume_)
        volume_->Unbuild();
}

void CISOMSImageCreator::ReleaseImages()
{
    if (sessionedImage_) {
        // Detaching has to come first. If someone else holds the image too, the reset takes its
        // count from 2 to 1, and an attached image would then call back into this creator. The
        // volume is not unbuilt here, as a detached image may still be reading from it.
        sessionedImage_->DetachOwner();
        sessionedImage_.reset();
    }
    if (fragmentedImage_) {
        fragmentedImage_->DetachOwner();
        fragmentedImage_.reset();
    }
}

void CISOMSImageCreator::COwner::OnImageReleased(IInterface* image)
{
    // Both are tried, and the one that does not hold this image does nothing. The first call may
    // already have destroyed the image, so the second may only compare the pointer and not follow
    // it.
    creator_.ReleaseSessionedImage(image);
    creator_.ReleaseFragmentedImage(image);
}

const CISOMSImageCreator::StreamEntry* CISOMSImageCreator::COwner::weakEntry(std::int32_t i) const
{
    // The index goes down only at entries with a weak face, because the test of e.weak comes
    // first. With a plain stream followed by weak A and weak B, index 1 finds B. Past the last one
    // the result is null.
    for (const StreamEntry& e : creator_.streams_)
        if (e.weak && i-- == 0)
            return &e;
    return nullptr;
}

std::int32_t CISOMSImageCreator::COwner::GetWeakStreamCount()
{
    // Counts by the same test as weakEntry, so every index below this number finds an entry.
    std::int32_t n = 0;
    for (const StreamEntry& e : creator_.streams_)
        n += e.weak ? 1 : 0;
    return n;
}

IWeakReadStream* CISOMSImageCreator::COwner::GetWeakStream(std::int32_t i)
{
    const StreamEntry* e = weakEntry(i);
    // No reference is added for the caller; the fragmented image wraps the pointer in a Ref of its
    // own when it queues the stream.
    return e ? e->weak.get() : nullptr;
}

double CISOMSImageCreator::COwner::GetWeakStreamWeight(std::int32_t i)
{
    const StreamEntry* e = weakEntry(i);
    return e ? e->weight : 0.0;
}

std::uint64_t CISOMSImageCreator::COwner::GetFreeSpaceInBytes()
{
    // The -1 for a missing source becomes the largest unsigned value, the same figure the
    // fragmented image uses when it has no owner to ask.
    return static_cast<std::uint64_t>(creator_.GetFreeSpaceInBytes());
}

} // namespace orbx
