/*
 * Loads the disc image a project refers to and works out which discs can take it. SetProject finds
 * the component, listens to it and calls load, which reads the image through the serializer and
 * has describe derive the disc type, the acceptable targets and the build parameters. CheckTarget
 * and the options providers then work from that shared state. The two size queries load the image
 * anew, while CreateDiscImage loads only if none is held.
 */
#include "image/CLoadingDiscImageCreator.h"

#include "core/DiscType.h"
#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "disc/AcceptableDiscTypes.h"
#include "disc/CSessionDescriptor2STStruct.h"
#include "orbx/IAcceptableDiscTypes.h"
#include "orbx/ICDR.h"
#include "orbx/IFileFormat.h"
#include "orbx/IURLSerializer.h"
#include "image/CSessionDesc_Impl.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionDescriptor.h"
#include "orbx/ISessionedDiscImage.h"
#include "image/TargetDiscTypes.h"
#include "orbx/IDiscImageComponent.h"
#include "orbx/IProject.h"
#include "orbx/ProjectExports.h"
#include "core/ProjectManager.h"

#include <new>
#include <vector>

namespace orbx {

namespace {

namespace msg {
inline constexpr std::int32_t NotWritable = -77;
inline constexpr std::int32_t NotEmpty = -78;
inline constexpr std::int32_t NotCompatible = -82;
} // namespace msg

constexpr std::int32_t kTargetOrigin = 31;
constexpr std::int32_t kImageProgress = 8;
constexpr std::int32_t kNoTrack = -2;

// An unknown mode counts as Mixed, which makes describe assume a CD when the image records no
// category.
std::int32_t kindOfTrackMode(std::int32_t mode)
{
    switch (mode) {
    case 1:
        return static_cast<std::int32_t>(TrackKind::Mode1);
    case 2:
        return static_cast<std::int32_t>(TrackKind::Mode2);
    case 3:
        return static_cast<std::int32_t>(TrackKind::Audio);
    default:
        return static_cast<std::int32_t>(TrackKind::Mixed);
    }
}

// The image's recorded name converted by the given function; -1 when it has none.
std::int32_t recordedNumber(IInterface* name, std::int32_t (*convert)(IString*))
{
    // Takes over the caller's reference, so the result of a getter can be passed in directly.
    Ref<IInterface> hold = Ref<IInterface>::adopt(name);
    Ref<IString> text = queryAs<IString>(hold.get(), iid::String);
    return text ? convert(text.get()) : -1;
}

// The first writable type of the category (any category for -1) whose largest capacity
// holds the blocks; else the first of the category whatever its size; else -1.
std::int32_t fallbackDiscType(std::int32_t category, std::int64_t blocks)
{
    // Remembered in case no type is large enough, so the caller still gets a type of the right
    // category.
    std::int32_t ofCategory = -1;
    for (std::int32_t t = 0; t < kDiscTypeCount; ++t) {
        if (!ORBX_IsDiscTypeWriteable(t) || (category != -1 && ORBX_GetDiscTypeCategory(t) != category))
            continue;
        if (ORBX_GetMaximumDiscCapacity(t, -1) >= blocks)
            return t;
        if (ofCategory == -1)
            ofCategory = t;
    }
    return ofCategory;
}

} // namespace

CLoadingDiscImageCreator* CLoadingDiscImageCreator::create(IStatusDevice* statusDevice)
{
    auto* creator = new (std::nothrow) CLoadingDiscImageCreator;
    if (!creator)
        return nullptr;
    // From here on an early return releases the half-built object; detach at the end hands the
    // single reference to the caller.
    Ref<CLoadingDiscImageCreator> hold = Ref<CLoadingDiscImageCreator>::adopt(creator);
    try {
        ORBX_Project_GetGlobalMultiURLSerializer(iid::URLSerializer, creator->serializer_.out());
        creator->statusDevice_ = Ref<IStatusDevice>::adopt(ProjectStatusDevice(statusDevice));
        creator->acceptableDiscTypes_ = Ref<IAcceptableDiscTypes>::adopt(CreateAcceptableDiscTypes());
        if (!creator->acceptableDiscTypes_)
            return nullptr;
        // Starting masks for the time before an image is known. The first successful load clears
        // them and describe puts in its own.
        creator->acceptableDiscTypes_->AddMask(nullptr, nullptr, 1, 1, -1, -1);
        creator->acceptableDiscTypes_->AddMask(nullptr, "DVD", -1, -1, 1, -1);
        // Loading reports to the creator's own device until SetStatusDevice names another.
        creator->loadStatusDevice_ = creator->statusDevice_;
        creator->providers_.SetEnabled(false);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return hold.detach();
}

CLoadingDiscImageCreator::~CLoadingDiscImageCreator()
{
    // The component holds a pointer to this object, so it must be let go first; a later
    // notification could otherwise reach a destroyed listener.
    if (component_)
        component_->RemoveListener(this);
    providers_.SetEnabled(false);
    image_.reset();
    loadStatusDevice_.reset();
    statusDevice_.reset();
    serializer_.reset();
    project_.reset();
    component_.reset();
    acceptableDiscTypes_.reset();
}

bool CLoadingDiscImageCreator::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    // The listener interface is a separate base, so each group of numbers needs its own cast to
    // get the right pointer. Success adds a reference for the caller; an unknown number yields
    // null and adds none.
    switch (interfaceNumber) {
    case iid::Main:
    case iid::DiscImageCreator:
    case iid::LoadingDiscImageCreator:
        *out = static_cast<ILoadingDiscImageCreator*>(this);
        break;
    case iid::DiscImageComponentListener:
        *out = static_cast<IDiscImageComponentListener*>(this);
        break;
    default:
        *out = nullptr;
        return false;
    }
    AddRef();
    return true;
}

bool CLoadingDiscImageCreator::load()
{
    // The old image goes first, so whatever fails below leaves no image rather than an outdated
    // one.
    image_.reset();
    try {
        // Without a component, a URL or a serializer there is nothing to load, and the options
        // providers are switched off.
        Ref<IString> url = Ref<IString>::adopt(component_ ? component_->GetImageURL() : nullptr);
        if (!url || !serializer_) {
            providers_.SetEnabled(false);
            return false;
        }
        Ref<IFileFormat> format = Ref<IFileFormat>::adopt(component_->GetImageFormat());
        Ref<IString> formatId = Ref<IString>::adopt(format ? format->GetId() : nullptr);
        format.reset();
        Ref<IInterface> loaded = Ref<IInterface>::adopt(
            serializer_->Load(url.get(), iid::DiscImage, formatId.get(), loadStatusDevice_.get()));
        image_ = queryAs<IDiscImage>(loaded.get(), iid::DiscImage);
        if (!image_) {
            providers_.SetEnabled(false);
            return false;
        }
        acceptableDiscTypes_->RemoveAllMasks();
        describe(image_.get());
    } catch (const std::bad_alloc&) {
        // Memory may run out in describe, after the image has loaded. Dropping the image keeps the
        // rule that true means both loaded and described.
        image_.reset();
    }
    providers_.SetEnabled(bool(image_));
    return bool(image_);
}

void CLoadingDiscImageCreator::describe(IDiscImage* image)
{
    // An image that is not sessioned keeps no masks, so every target check fails.
    Ref<ISessionedDiscImage> sessioned = queryAs<ISessionedDiscImage>(image, iid::SessionedDiscImage);
    if (!sessioned)
        return;
    const std::int32_t sessions = sessioned->GetSessionCount();
    std::vector<Ref<CSessionDesc_Impl>> copies;
    std::int32_t tracks = 0;
    std::int32_t kind = kNoTrack;
    std::int64_t blocks = 0;
    for (std::int32_t s = 0; s < sessions; ++s) {
        Ref<ISessionData> data = Ref<ISessionData>::adopt(sessioned->GetSessionData(s));
        Ref<ISessionDescriptor> desc = Ref<ISessionDescriptor>::adopt(data ? data->GetDescriptor() : nullptr);
        // A session without a descriptor adds no tracks or blocks and is left out of the
        // structure.
        if (!desc)
            continue;
        const std::int32_t n = desc->GetTrackCount();
        tracks += n;
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t k = kindOfTrackMode(desc->GetTrackMode(i));
            // The first track sets the kind and a differing one turns it into Mixed for good:
            // Mode1, Mode1 stays Mode1, while Mode1, Audio, Mode1 ends as Mixed.
            kind = kind == kNoTrack || kind == k ? k : static_cast<std::int32_t>(TrackKind::Mixed);
        }
        copies.push_back(Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl(*desc)));
        blocks += copies.back()->GetTotalBlocks();
    }

    std::int32_t category = recordedNumber(image->GetDiscCategoryName(), ORBX_GetIntFromDiscTypeCategory);
    // Without a recorded category, an image of pure Mode1 tracks may go on any kind of disc.
    // Audio, Mode2 or mixed tracks tie it to CD.
    if (category == -1)
        category = kind == static_cast<std::int32_t>(TrackKind::Mode1) ? -1 : static_cast<std::int32_t>(DiscCategory::CD);
    std::int32_t discType = recordedNumber(image->GetDiscTypeName(), ORBX_GetIntFromDiscType);
    if (discType == -1)
        discType = fallbackDiscType(category, blocks);
    imageDiscType_ = discType;

    // The structure that the blank models judge: the image's sessions, closed, on a disc
    // exactly as large as what they occupy.
    auto* structure = new CSessionDescriptor2STStruct(discType);
    // Releases the structure on every way out, including an exception from the calls below.
    struct Drop {
        CSessionDescriptor2STStruct* s;
        ~Drop() { s->Release(); }
    } drop{structure};
    structure->SetFlag(true);
    for (const Ref<CSessionDesc_Impl>& copy : copies)
        structure->AddSessionLayout(copy->GetLayout());
    // Must follow the loop above, since the total size depends on the sessions added.
    structure->SetInt64Value(structure->GetTotalSize());

    TargetTypeRule rule;
    // An image of two or more sessions leaves DVD-RW out of the targets.
    rule.leaveOutDvdRw = structure->GetSessionCount() > 1;
    rule.neededBlocks = structure->GetTotalSize();
    rule.minimum = blocks;
    AddTargetDiscTypes(acceptableDiscTypes_.get(), structure, rule);

    BuildParameters p;
    p.newSessions = sessions;
    p.newTracks = tracks;
    p.preferSessionAtOnce = true;
    p.imageKind = 1;
    p.trackKind = static_cast<TrackKind>(kind);
    p.formattingAllowed = true;
    providers_.SetParameters(p);
}

IOptionsFilterProviderAndListener* CLoadingDiscImageCreator::GetOptionsFilterProvider(ICDWriter* drive,
                                                                                     std::int32_t discType)
{
    return providers_.GetProvider(drive, discType);
}

// Returns a reference that the caller must release, or null if loading fails. Progress reaches 100
// in both cases.
IDiscImage* CLoadingDiscImageCreator::CreateDiscImage()
{
    if (statusDevice_)
        statusDevice_->SetProgress(kImageProgress, 0);
    if (!image_)
        load();
    if (statusDevice_)
        statusDevice_->SetProgress(kImageProgress, 100);
    return Ref<IDiscImage>(image_).detach();
}

std::int64_t CLoadingDiscImageCreator::GetImageSizeInBlocks()
{
    // Loads again, so the answer follows the component's current image; this also replaces image_
    // and the state describe sets.
    load();
    Ref<ISessionedDiscImage> sessioned = queryAs<ISessionedDiscImage>(image_.get(), iid::SessionedDiscImage);
    const std::int32_t sessions = sessioned ? sessioned->GetSessionCount() : 0;
    if (sessions <= 0)
        return 0;
    Ref<ISessionData> data = Ref<ISessionData>::adopt(sessioned->GetSessionData(sessions - 1));
    Ref<ISessionDescriptor> desc = Ref<ISessionDescriptor>::adopt(data ? data->GetDescriptor() : nullptr);
    if (!desc)
        return 0;
    // The size is the end position of the last session, not a sum over sessions. A last track that
    // starts at 1000 with 500 blocks and a lead-out of 150 gives 1650.
    std::int64_t end = desc->GetLeadOutLength();
    if (const std::int32_t last = desc->GetTrackCount() - 1; last >= 0)
        end += std::int64_t(desc->GetTrackStart(last)) + desc->GetTrackLength(last);
    return end;
}

std::int64_t CLoadingDiscImageCreator::GetImageSizeInBytes()
{
    load();
    Ref<ISessionedDiscImage> sessioned = queryAs<ISessionedDiscImage>(image_.get(), iid::SessionedDiscImage);
    if (!sessioned)
        return 0;
    std::int64_t bytes = 0;
    for (std::int32_t s = 0; s < sessioned->GetSessionCount(); ++s) {
        Ref<ISessionData> data = Ref<ISessionData>::adopt(sessioned->GetSessionData(s));
        Ref<ISessionDescriptor> desc = Ref<ISessionDescriptor>::adopt(data ? data->GetDescriptor() : nullptr);
        if (!desc)
            continue;
        // Adds up what the sessions occupy, gaps included, and uses each session's own block size.
        // Lead-in 150, lead-out 150 and one track of 1000 with a pregap of 150 make 1450 blocks,
        // or 2969600 bytes at 2048 each.
        std::int64_t blocks = std::int64_t(desc->GetLeadInLength()) + desc->GetLeadOutLength();
        for (std::int32_t i = 0; i < desc->GetTrackCount(); ++i)
            blocks += std::int64_t(desc->GetTrackLength(i)) + desc->GetPregap(i);
        bytes += blocks * desc->GetBlockSize();
    }
    return bytes;
}

bool CLoadingDiscImageCreator::CheckTarget(ICDR* disc)
{
    if (acceptableDiscTypes_->AcceptsDisc(disc, nullptr))
        return true;
    // The disc is already refused; the rest finds the most helpful reason. A writable blank disc
    // can only be of the wrong type, and a missing disc gets the same message.
    std::int32_t id = msg::NotCompatible;
    if (disc) {
        if (GetDiscTypeOverwriteClass(disc->GetDiscType(), true) == OverwriteClass::InPlace)
            id = msg::NotCompatible;
        else if (!disc->CanBeWritten())
            id = msg::NotWritable;
        else if (disc->IsBlank())
            id = msg::NotCompatible;
        else
            id = msg::NotEmpty;
    }
    ReportDiscRefusal(statusDevice_.get(), kTargetOrigin, id, disc);
    return false;
}

IAcceptableDiscTypes* CLoadingDiscImageCreator::GetAcceptableDiscTypes()
{
    // Hands out a clone, because load clears and refills the creator's own list.
    return acceptableDiscTypes_->Clone();
}

bool CLoadingDiscImageCreator::NeedsErase(ICDR* disc)
{
    return MustEraseBeforeWriting(disc);
}

// The caller owns the enumerator. It is null without a project or a manager, which both callers
// treat as having no components.
IEnum* CLoadingDiscImageCreator::discImageComponents(IProject* project)
{
    IManager* manager = ProjectManager();
    if (!project || !manager)
        return nullptr;
    Ref<IString> type = Ref<IString>::adopt(manager->CreateStringWUTF8(L"DiscImage", -1));
    return type ? project->EnumComponents(type.get()) : nullptr;
}

bool CLoadingDiscImageCreator::SetProject(IProject* project)
{
    // Stop listening to the old component before its reference is dropped, or it would go on
    // notifying about a project no longer set.
    if (component_)
        component_->RemoveListener(this);
    project_.reset();
    component_.reset();
    project_ = Ref<IProject>(project);
    if (!project)
        return true;
    Ref<IEnum> components = Ref<IEnum>::adopt(discImageComponents(project));
    // Only the first disc image component is used; further ones are ignored.
    if (components && components->HasMore()) {
        component_ = Ref<IDiscImageComponent>::adopt(
            static_cast<IDiscImageComponent*>(components->Next(iid::DiscImageComponent)));
        if (component_)
            component_->AddListener(this);
    }
    components.reset();
    // The result is not passed on: a project whose image cannot be loaded is still set, and later
    // calls can try again.
    load();
    return true;
}

bool CLoadingDiscImageCreator::AcceptsProject(IProject* project)
{
    Ref<IEnum> components = Ref<IEnum>::adopt(discImageComponents(project));
    return components && components->HasMore();
}

IProject* CLoadingDiscImageCreator::GetProject()
{
    return Ref<IProject>(project_).detach();
}

void CLoadingDiscImageCreator::SetStatusDevice(IStatusDevice* device)
{
    // Affects loading alone. Null goes back to the creator's own device, which CreateDiscImage and
    // CheckTarget use throughout.
    loadStatusDevice_ = device ? Ref<IStatusDevice>(device) : statusDevice_;
}

void CLoadingDiscImageCreator::SetURLSerializer(IURLSerializer* serializer)
{
    // Takes effect at the next load; an image already held is kept.
    serializer_ = Ref<IURLSerializer>(serializer);
}

IURLSerializer* CLoadingDiscImageCreator::GetURLSerializer()
{
    return Ref<IURLSerializer>(serializer_).detach();
}

} // namespace orbx
