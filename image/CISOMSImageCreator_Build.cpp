// How the data-disc creator follows its project, keeps the volume the builder fills, continues
// a disc that already holds sessions, and makes the image the writer records.
#include "image/CISOMSImageCreator.h"

#include "orbx/IEnum.h"
#include "orbx/IString.h"
#include "disc/DiscLocators.h"
#include "disc/DiscOverwriteClass.h"
#include "orbx/ICDReader_Internal.h"
#include "core/CStatusDeviceFilter.h"
#include "fs/CISOVolume.h"
#include "fs/CISOVolumeBuilder.h"
#include "image/CISOMSDiscImage.h"
#include "image/CISOMSFragmentedDiscImage.h"
#include "orbx/IDataComponentFolder.h"
#include "orbx/IDataComponentNode.h"

#include <deque>
#include <string>

namespace orbx {

namespace {

// GetDiscInfo kinds of a disc.
constexpr std::int32_t kFilesystemInfo = 8;
// Areas of a disc's file-system information that a rewrite in place keeps: the file
// systems' own structures and what they describe.
constexpr std::uint32_t kKeptAreaKinds[] = {0, 4};
// EnumChildren: folders, files and links.
constexpr std::int32_t kEveryChild = 7;

} // namespace

// Only the first "Data" component counts; any further ones are ignored. An empty result means the
// project has none, and both AcceptsProject and SetProject rely on that.
Ref<IDataComponent> CISOMSImageCreator::firstDataComponent(IProject* project)
{
    Ref<IString> type = Ref<IString>::adopt(manager_->CreateStringWUTF8(L"Data", -1));
    Ref<IEnum> components = Ref<IEnum>::adopt(project->EnumComponents(type.get()));
    if (!components || !components->HasMore())
        return {};
    return Ref<IDataComponent>::adopt(static_cast<IDataComponent*>(components->Next(iid::DataComponent)));
}

// Breadth first, and no further folder once a large file is seen.
bool CISOMSImageCreator::hasBigFile(IDataComponent* component)
{
    std::deque<Ref<IDataComponentFolder>> folders;
    folders.push_back(Ref<IDataComponentFolder>::adopt(component->GetRootFolder()));
    while (!folders.empty()) {
        Ref<IDataComponentFolder> folder = std::move(folders.front());
        folders.pop_front();
        // A missing folder gives no enumerator, so it counts as an empty one.
        Ref<IEnum> children = Ref<IEnum>::adopt(folder ? folder->EnumChildren(kEveryChild) : nullptr);
        while (children && children->HasMore()) {
            Ref<IDataComponentNode> node =
                Ref<IDataComponentNode>::adopt(static_cast<IDataComponentNode*>(children->Next(iid::DataComponentNode)));
            if (!node)
                continue;
            // Whatever answers as a folder is queued and not measured. The rest count as big from
            // the threshold on: by default 4,294,967,296 bytes gives true, one byte less does not.
            if (Ref<IDataComponentFolder> sub = queryAs<IDataComponentFolder>(node.get(), iid::DataComponentFolder))
                folders.push_back(std::move(sub));
            else if (node->GetSize() >= bigFileThreshold_)
                return true;
        }
    }
    return false;
}

bool CISOMSImageCreator::AcceptsProject(IProject* project)
{
    if (!project)
        return false;
    Ref<IDataComponent> component = firstDataComponent(project);
    if (!component)
        return false;
    // The tree is searched here instead of asking the builder, which may be following another
    // project's tree or none.
    return filesystemFlags(component.get(), hasBigFile(component.get())) != fs_flag::None;
}

// Lets go of everything tied to the old project, then follows the new one; null only detaches. It
// returns true in every case and does not judge the project, so a caller asks AcceptsProject
// first. A project without a "Data" component is attached all the same, but with the filter
// providers switched off.
bool CISOMSImageCreator::SetProject(IProject* project)
{
    Ref<IProject> keep(project);  // the old project may be the only holder of the new one's parts
    // Remembered now because dataComponent_ is cleared before the builder is told.
    const bool hadComponent = bool(dataComponent_);
    project_.reset();
    dataComponent_.reset();
    if (params_) {
        // The listener leaves while the parameters are still referenced; otherwise the old
        // project's changes would go on arriving here.
        params_->RemoveListener(this);
        params_.reset();
    }
    volume_.reset();
    ReleaseImages();
    streams_.clear();
    // The builder stops following the old tree whatever the new project holds.
    if (hadComponent)
        builder_->SetDataComponent(nullptr);

    project_ = keep;
    if (project_) {
        ReleaseImages();
        // The volume exists before the builder gets the tree, so a request through provideVolume
        // during that call is met with this one.
        volume_ = makeVolume();
        if (Ref<IDataComponent> component = firstDataComponent(project_.get())) {
            dataComponent_ = component;
            builder_->SetDataComponent(component.get());
        }
        params_ = Ref<IProjectParams>::adopt(project_->GetParams());
        if (params_)
            params_->AddListener(this);
    }
    if (dataComponent_)
        pushBuildParameters(currentImageMode());
    else
        providers_.SetEnabled(false);
    return true;
}

Ref<CISOVolume> CISOMSImageCreator::makeVolume()
{
    Ref<IVolume> face = Ref<IVolume>::adopt(filesystem_->CreateVolume(defaultStatusDevice_.get()));
    // The file system hands out a general volume face, while the builder and the images need the
    // concrete class. The result is empty if the volume does not answer to that identity.
    return queryAs<CISOVolume>(face.get(), kCISOVolumeIdentity);
}

void CISOMSImageCreator::resetVolume()
{
    ReleaseImages();
    volume_ = makeVolume();
    // The builder enters the tree into the new volume when it next asks for one.
    builder_->ApplyFilesystemFlags();
}

// The builder's callback for a volume to fill; context is the creator. The caller receives a
// reference of its own, and volume_ keeps another.
CISOVolume* CISOMSImageCreator::provideVolume(void* context, CISOVolumeBuilder*)
{
    auto* self = static_cast<CISOMSImageCreator*>(context);
    // A volume is laid out once: a change after that starts a fresh one.
    if (self->volume_ && self->volume_->IsBuilt())
        self->volume_.reset();
    if (!self->volume_) {
        // An image still held was made for the former volume, and CreateDiscImage would return it
        // again instead of one for the new volume.
        self->ReleaseImages();
        self->volume_ = self->makeVolume();
    }
    return Ref<CISOVolume>(self->volume_).detach();
}

std::int32_t CISOMSImageCreator::provideFlags(void* context, bool largeFiles)
{
    auto* self = static_cast<CISOMSImageCreator*>(context);
    // -1 says there is no tree to judge. A tree for which no combination is possible gives
    // fs_flag::None instead.
    if (!self->dataComponent_)
        return -1;
    return static_cast<std::int32_t>(self->filesystemFlags(self->dataComponent_.get(), largeFiles));
}

// Without parameters the mode is 0, which pushBuildParameters turns into a preference for leaving
// the disc open.
std::int32_t CISOMSImageCreator::currentImageMode() { return params_ ? params_->GetImageMode() : 0; }

// Runs once an image has been built. Without parameters both names are passed as null and the flag
// is false, since only mode 1 sets it.
void CISOMSImageCreator::applyImageSetters()
{
    const bool flag = currentImageMode() == 1;
    Ref<IString> typeName = Ref<IString>::adopt(params_ ? params_->GetDiscTypeName() : nullptr);
    Ref<IString> categoryName = Ref<IString>::adopt(params_ ? params_->GetDiscCategoryName() : nullptr);
    if (sessionedImage_) {
        sessionedImage_->SetImageFlag(flag);
        sessionedImage_->SetDiscTypeName(typeName.get());
        sessionedImage_->SetDiscCategoryName(categoryName.get());
    }
    if (fragmentedImage_) {
        fragmentedImage_->SetImageFlag(flag);
        fragmentedImage_->SetDiscTypeName(typeName.get());
        fragmentedImage_->SetDiscCategoryName(categoryName.get());
    }
}

IDiscImage* CISOMSImageCreator::CreateDiscImage()
{
    // While an image is held, each call returns that same one with a further reference; a new one
    // is built only after it has been released.
    if (sessionedImage_)
        return Ref<IDiscImage>(static_cast<IDiscImage*>(sessionedImage_.get())).detach();
    if (fragmentedImage_)
        return Ref<IDiscImage>(static_cast<IDiscImage*>(fragmentedImage_.get())).detach();

    // The plain image serves when no file systems are rewritten and no stream or controller is
    // set. Overwriting a disc written in place also comes this way, because SetOverwrite(true)
    // clears previousFilesystemsInUse_. A controller alone, without streams, is enough for the
    // other image.
    if (!previousFilesystemsInUse_ && streams_.empty() && !streamController_) {
        sessionedImage_ = Ref<CISOMSDiscImage>::adopt(new CISOMSDiscImage(&owner_, volume_.get(), source_.get()));
        if (!sessionedImage_->Build()) {
            // The image was given a bare pointer to owner_, so that tie is cut before the failed
            // image is let go.
            sessionedImage_->DetachOwner();
            sessionedImage_.reset();
            return nullptr;
        }
        applyImageSetters();
        return Ref<IDiscImage>(static_cast<IDiscImage*>(sessionedImage_.get())).detach();
    }

    // The volume rewrites file systems in place, or file data comes from weak streams.
    Ref<IReadStreamLocatorMap> locators = Ref<IReadStreamLocatorMap>::adopt(builder_->GetLocatorMap());
    Ref<IString> baseDisc = Ref<IString>::adopt(builder_->GetBaseDiscLocator());
    fragmentedImage_ = Ref<CISOMSFragmentedDiscImage>::adopt(new CISOMSFragmentedDiscImage(
        &owner_, volume_.get(), *builder_->GetStreamToNodeMap(), locators.get(), baseDisc.get(), source_.get(),
        previousFilesystemsInUse_.get(), streamController_.get(), defaultStatusDevice_.get()));
    if (!fragmentedImage_->Layout()) {
        fragmentedImage_->DetachOwner();
        fragmentedImage_.reset();
        return nullptr;
    }
    applyImageSetters();
    // The image owns the volume now and goes its own way.
    volume_.reset();
    fragmentedImage_->DetachOwner();
    // The builder must let go as well, or later tree changes would reach the volume being
    // recorded. Its next request finds volume_ empty and gets a new one from provideVolume.
    builder_->DropVolume();
    return Ref<IDiscImage>(static_cast<IDiscImage*>(fragmentedImage_.get())).detach();
}

// Chooses the disc to continue, or null to start without one. A disc refused by CheckSource leaves
// the present source and its data as they were.
bool CISOMSImageCreator::SetSource(ICDR* disc)
{
    if (!CheckSource(disc))
        return false;
    secondaryDiscTypes_->RemoveAllMasks();
    if (!disc) {
        secondaryDiscTypes_->AddMask(nullptr, nullptr, 1, 1, -1, -1);
        secondaryDiscTypes_->AddMask(nullptr, nullptr, -1, 1, 1, -1);
    } else {
        // The new session refers to what this disc already holds, so the target has to be the same
        // disc and no mask is added.
        secondaryDiscTypes_->SetSameDiscRequired(true);
    }
    previousFilesystemsInUse_.reset();
    sourceFilesystems_.reset();
    source_ = Ref<ICDR>(disc);

    if (!disc) {
        sessionStart_ = 0;
        builder_->SetBaseDiscLocator(nullptr);
    } else {
        // Only a disc written in place that is not blank has file systems to rewrite. For other
        // discs both fields stay empty and the new volume follows the existing data.
        if (GetDiscOverwriteClassOf(disc) == OverwriteClass::InPlace && !disc->IsHeuristicallyBlank()) {
            Ref<IInterface> info = Ref<IInterface>::adopt(disc->GetDiscInfo(kFilesystemInfo, iid::FilesystemDiscInfo));
            sourceFilesystems_ = queryAs<IFilesystemDiscInfo>(info.get(), iid::FilesystemDiscInfo);
        }
        // The information stays in sourceFilesystems_ even when overwriting, so
        // SetOverwrite(false) can bring it back without asking the disc again.
        if (!overwrite_)
            previousFilesystemsInUse_ = sourceFilesystems_;
        updateSessionStart();
        // "mmcdisc:/<host adapter>/<target>/<unit>", without the format part.
        Ref<ICDReader_Internal> drive = Ref<ICDReader_Internal>::adopt(disc->GetDrive());
        std::string locator = MakeDriveLocator(drive.get());
        if (!locator.empty() && locator.back() == '/')
            locator.pop_back();
        Ref<IString> text = Ref<IString>::adopt(manager_->CreateString(locator.c_str(), -1));
        builder_->SetBaseDiscLocator(text.get());
    }
    // updateSessionStart has pushed already when there is a disc; for a null disc this is the only
    // push.
    if (dataComponent_)
        pushBuildParameters(currentImageMode());
    else
        providers_.SetEnabled(false);
    return true;
}

void CISOMSImageCreator::SetOverwrite(bool overwrite)
{
    overwrite_ = overwrite;
    if (overwrite)
        previousFilesystemsInUse_.reset();
    else
        previousFilesystemsInUse_ = sourceFilesystems_;
    // The start depends on both fields set above, so it is worked out last, and the build
    // parameters are pushed again with it.
    updateSessionStart();
}

void CISOMSImageCreator::updateSessionStart()
{
    if (source_) {
        if (!previousFilesystemsInUse_) {
            // Nothing is kept on a blank or overwritten disc. Otherwise the volume starts behind
            // the used blocks: capacity 300,000 with 100,000 free gives block 200,000, which
            // GetSessionStartInBytes reports as 409,600,000.
            if (overwrite_ || source_->IsHeuristicallyBlank())
                sessionStart_ = 0;
            else
                sessionStart_ = source_->GetCapacity() - source_->GetFreeBlocks();
        } else {
            // For a rewrite in place this is the amount of kept space, not an address. Regions of
            // kind 0 with 300 blocks, kind 2 with 5,000 and kind 4 with 20 give 320.
            std::int64_t kept = 0;
            const std::uint32_t areas = previousFilesystemsInUse_->GetRegionCount();
            for (std::uint32_t i = 0; i < areas; ++i) {
                const std::uint32_t kind = previousFilesystemsInUse_->GetRegionKind(i);
                for (std::uint32_t k : kKeptAreaKinds)
                    if (kind == k)
                        kept += std::int64_t(previousFilesystemsInUse_->GetRegionLength(i));
            }
            sessionStart_ = kept;
        }
        if (dataComponent_)
            pushBuildParameters(currentImageMode());
        else
            providers_.SetEnabled(false);
    }
    // The selection stays while it still gives a combination on the new source.
    if (dataComponent_ && ComputeFilesystemFlags() != fs_flag::None)
        return;
    // Reached without a component too. The defaults are cloned so that later changes to the
    // selection leave them untouched.
    udfSettings_ = Ref<IUDFSettings>::adopt(defaultUDFSettings_->Clone());
    isoSettings_ = Ref<IISO9660Settings>::adopt(defaultISOSettings_->Clone());
    // Comes after both settings are replaced, so the builder works from the restored selection.
    builder_->ApplyFilesystemFlags();
}

// Describes the coming write to the filter providers. It reads the source, the overwrite flag and
// previousFilesystemsInUse_, so it has to run again whenever one of them changes.
void CISOMSImageCreator::pushBuildParameters(std::int32_t imageMode)
{
    if (!dataComponent_) {
        providers_.SetEnabled(false);
        return;
    }
    providers_.SetEnabled(true);
    std::int32_t sessions = 0, tracks = 0;
    // A blank disc, or one to be overwritten, counts as having no sessions or tracks.
    if (source_ && !overwrite_ && !source_->IsHeuristicallyBlank()) {
        sessions = source_->GetSessionCount();
        tracks = source_->GetTrackCount();
    }
    const bool inPlace = bool(previousFilesystemsInUse_);
    BuildParameters p;
    p.existingSessions = sessions;
    // A rewrite in place reuses the session and track that are there: with one of each, both new
    // counts are 0. With none recorded, or when appending, each is 1.
    p.newSessions = inPlace ? (sessions == 0 ? 1 : 0) : 1;
    p.existingTracks = tracks;
    p.newTracks = inPlace ? (tracks == 0 ? 1 : 0) : 1;
    p.preferSessionAtOnce = false;
    p.preferOpen = imageMode == 0;
    p.mustFinalise = false;
    p.imageKind = imageKind_;
    p.trackKind = TrackKind::Mode1;
    p.eraseJob = false;
    // The two formatting values are opposites: a rewrite in place sets the required one,
    // everything else the allowed one.
    p.formattingAllowed = !inPlace;
    p.formattingRequired = inPlace;
    p.noTrackAtOnce = false;
    providers_.SetParameters(p);
}

} // namespace orbx
