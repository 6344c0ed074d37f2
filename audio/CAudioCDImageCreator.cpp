#include "audio/CAudioCDImageCreator.h"

#include "audio/AudioCDLayout.h"
#include "audio/AudioManager.h"
#include "audio/CAudioCDSession.h"
#include "core/DiscType.h"
#include "core/ErrorBoundary.h"
#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "core/MessageReport.h"
#include "disc/AcceptableDiscTypes.h"
#include "orbx/IAcceptableDiscTypes.h"
#include "orbx/ICDR.h"
#include "image/BuildParameters.h"
#include "orbx/IDiscImage.h"
#include "orbx/ISessionedDiscImage.h"
#include "image/SessionImages.h"
#include "orbx/IAudioComponent.h"
#include "orbx/IAudioSegment.h"
#include "orbx/IProject.h"

#include <new>

namespace orbx {

namespace {

constexpr std::int32_t kNotCompatible = -82;
constexpr std::int32_t kNotEmpty = -78;
constexpr std::int32_t kNotWritable = -77;
constexpr std::int32_t kTargetCheckClass = 31;
constexpr std::int32_t kErrorLevel = 1;
constexpr double kBytesPerSecond = 4.0 * 44100.0;
// The address of the first pregap's first block: the pregap of track 1 ends at 0.
constexpr std::int32_t kFirstPregapAddress = -150;

// The project's first component of type "Audio", or null.
Ref<IAudioComponent> audioComponentOf(IProject* project)
{
    IManager* manager = AudioManager();
    if (!project || !manager)
        return nullptr;
    auto type = Ref<IString>::adopt(manager->CreateStringWUTF8(L"Audio", -1));
    if (!type)
        return nullptr;
    auto components = Ref<IEnum>::adopt(project->EnumComponents(type.get()));
    if (!components || !components->HasMore())
        return nullptr;
    return Ref<IAudioComponent>::adopt(static_cast<IAudioComponent*>(components->Next(iid::AudioComponent)));
}

} // namespace

CAudioCDImageCreator* CAudioCDImageCreator::create(IStatusDevice* statusDevice)
{
    auto* creator = new (std::nothrow) CAudioCDImageCreator;
    if (!creator)
        return nullptr;
    auto hold = Ref<CAudioCDImageCreator>::adopt(creator);
    try {
        creator->statusDevice_ = statusDevice ? Ref<IStatusDevice>(statusDevice)
                                              : Ref<IStatusDevice>::adopt(AudioManagerStatusDevice());
        creator->currentStatusDevice_ = creator->statusDevice_;
        creator->acceptableDiscTypes_ = Ref<IAcceptableDiscTypes>::adopt(CreateAcceptableDiscTypes());
        if (!creator->acceptableDiscTypes_)
            return nullptr;
        // Any writeable CD that holds nothing yet, and a CD-RW that holds something (it is
        // erased first).
        creator->acceptableDiscTypes_->AddMask(nullptr, "CD", 1, 1, -1, -1);
        creator->acceptableDiscTypes_->AddMask("CD-RW", "CD", 0, -1, -1, -1);
        creator->providers_.SetEnabled(false);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return hold.detach();
}

CAudioCDImageCreator::~CAudioCDImageCreator()
{
    detachComponent();
}

std::int32_t CAudioCDImageCreator::Release()
{
    if (--count_ > 0)
        return count_;
    DeletingDestructor(static_cast<std::uint32_t>(DestroyFlags::Free));
    return 0;
}

void CAudioCDImageCreator::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CAudioCDImageCreator();
}

bool CAudioCDImageCreator::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    switch (interfaceNumber) {
    case iid::Main:
    case iid::DiscImageCreator:
    case iid::MediaDiscImageCreator:
        *out = static_cast<IMediaDiscImageCreator*>(this);
        break;
    case iid::AudioComponentListener:
        *out = static_cast<IAudioComponentListener*>(this);
        break;
    case iid::SegmentedDiscImageCreator:
        *out = static_cast<ISegmentedDiscImageCreator*>(this);
        break;
    default:
        *out = nullptr;
        return false;
    }
    AddRef();
    return true;
}

IOptionsFilterProviderAndListener* CAudioCDImageCreator::GetOptionsFilterProvider(ICDWriter* drive,
                                                                                 std::int32_t discType)
{
    return providers_.GetProvider(drive, discType);
}

IDiscImage* CAudioCDImageCreator::CreateDiscImage()
{
    IManager* manager = AudioManager();
    if (!component_ || !manager)
        return nullptr;
    auto session = Ref<CAudioCDSession>::adopt(new (std::nothrow) CAudioCDSession);
    if (!session || !session->Build(component_.get(), statusDevice_.get(), currentStatusDevice_.get(),
                                    creationFlags_, defaultPause_, kFirstPregapAddress))
        return nullptr;
    auto category = Ref<IString>::adopt(manager->CreateString(discCategoryName(DiscCategory::CD), -1));
    auto image = Ref<ISessionedDiscImage>::adopt(CreateSingleSessionImage(session.get(), category.get()));
    return image.detach();
}

std::vector<AudioSegmentFacts> CAudioCDImageCreator::segmentFacts()
{
    std::vector<AudioSegmentFacts> facts;
    if (!component_)
        return facts;
    auto segments = Ref<IEnum>::adopt(component_->EnumSegments());
    while (segments && segments->HasMore()) {
        auto segment = Ref<IAudioSegment>::adopt(static_cast<IAudioSegment*>(segments->Next(iid::AudioSegment)));
        if (segment)
            facts.push_back({segment->GetPause(), segment->GetDuration(), static_cast<std::int64_t>(segment->GetLength())});
    }
    return facts;
}

// The estimates gather the segments' facts first: without memory for them they answer 0 with
// the last error of the one boundary, and nothing is thrown out of a slot.
std::int64_t CAudioCDImageCreator::GetImageSizeInBytes()
{
    return guarded(std::int64_t{0}, [&] {
        return static_cast<std::int64_t>(
            static_cast<std::uint64_t>(EstimatedSeconds(segmentFacts(), defaultPause_) * kBytesPerSecond));
    });
}

std::int64_t CAudioCDImageCreator::GetImageSizeInBlocks()
{
    return GetImageSizeInBytes() / kCDAudioBlockBytes;
}

std::int64_t CAudioCDImageCreator::BlocksToBytes(std::int64_t blocks)
{
    return blocks * kCDAudioBlockBytes;
}

double CAudioCDImageCreator::GetTotalDuration()
{
    return guarded(0.0, [&] { return EstimatedSeconds(segmentFacts(), defaultPause_); });
}

double CAudioCDImageCreator::BlocksToSeconds(std::uint64_t blocks)
{
    return static_cast<double>(blocks * kCDAudioBlockBytes) / kBytesPerSecond;
}

bool CAudioCDImageCreator::CheckTarget(ICDR* disc)
{
    if (acceptableDiscTypes_->AcceptsDisc(disc, nullptr))
        return true;
    const std::int32_t discType = disc ? disc->GetDiscType() : -1;
    std::int32_t message = kNotCompatible;
    if (disc && discTypeCategory(discType) == DiscCategory::CD) {
        if (disc->IsFinalized())
            message = kNotWritable;
        else if (!disc->IsBlank())
            message = kNotEmpty;
        else
            return false;
    }
    reportMessage(statusDevice_.get(), kTargetCheckClass, kErrorLevel, message,
                  {{"DT", PropertyType::Int, static_cast<std::uint32_t>(discType)}});
    return false;
}

IAcceptableDiscTypes* CAudioCDImageCreator::GetAcceptableDiscTypes()
{
    return Ref<IAcceptableDiscTypes>(acceptableDiscTypes_.get()).detach();
}

bool CAudioCDImageCreator::NeedsErase(ICDR* disc)
{
    return disc && disc->IsErasable() && !disc->IsBlank();
}

void CAudioCDImageCreator::detachComponent()
{
    if (component_)
        component_->RemoveListener(static_cast<IAudioComponentListener*>(this));
    component_.reset();
    project_.reset();
}

bool CAudioCDImageCreator::SetProject(IProject* project)
{
    detachComponent();
    project_ = Ref<IProject>(project);
    component_ = audioComponentOf(project);
    if (component_)
        component_->AddListener(static_cast<IAudioComponentListener*>(this));
    RefreshFilterParameters();
    return true;
}

bool CAudioCDImageCreator::AcceptsProject(IProject* project)
{
    return static_cast<bool>(audioComponentOf(project));
}

IProject* CAudioCDImageCreator::GetProject()
{
    return Ref<IProject>(project_.get()).detach();
}

bool CAudioCDImageCreator::SetImageKind(std::int32_t flags)
{
    creationFlags_ = static_cast<std::uint32_t>(flags);
    RefreshFilterParameters();
    return true;
}

void CAudioCDImageCreator::SetStatusDevice(IStatusDevice* device)
{
    currentStatusDevice_ = device ? Ref<IStatusDevice>(device) : statusDevice_;
}

std::int64_t CAudioCDImageCreator::GetRemainingPayloadBytes(std::int32_t extraTracks, std::uint64_t capacityBlocks)
{
    if (!component_)
        return 0;
    const std::int32_t tracks = static_cast<std::int32_t>(component_->GetSegmentCount()) + extraTracks;
    return guarded(std::int64_t{0}, [&] { return RemainingPayloadBytes(segmentFacts(), tracks, capacityBlocks); });
}

void CAudioCDImageCreator::SetPauseTime(double seconds)
{
    defaultPause_ = seconds;
    RefreshFilterParameters();
}

void CAudioCDImageCreator::OnSegmentInserted(IAudioComponent*, IAudioSegment*, std::int32_t)
{
    RefreshFilterParameters();
}

void CAudioCDImageCreator::OnSegmentRemoving(IAudioComponent*, IAudioSegment* segment)
{
    RefreshFilterParameters(PendingChange{.removing = segment});
}

void CAudioCDImageCreator::OnSegmentPauseChanging(IAudioComponent*, IAudioSegment* segment, double seconds)
{
    RefreshFilterParameters(PendingChange{.pauseOf = segment, .newPause = seconds});
}

void CAudioCDImageCreator::RefreshFilterParameters(const PendingChange& change)
{
    if (!component_) {
        providers_.SetEnabled(false);
        return;
    }
    // Removal and pause changes are announced before they happen: count the component as
    // it will be.
    std::int32_t tracks = 0;
    bool pausesChanged = defaultPause_ != kStandardPauseSeconds;
    auto segments = Ref<IEnum>::adopt(component_->EnumSegments());
    while (segments && segments->HasMore()) {
        auto segment = Ref<IAudioSegment>::adopt(static_cast<IAudioSegment*>(segments->Next(iid::AudioSegment)));
        if (!segment || segment.get() == change.removing)
            continue;
        ++tracks;
        const double pause = segment.get() == change.pauseOf ? change.newPause : segment->GetPause();
        pausesChanged = pausesChanged || pause != -1.0;
    }
    BuildParameters p;
    p.existingSessions = 0;
    p.newSessions = 1;
    p.existingTracks = 0;
    p.newTracks = tracks;
    p.preferSessionAtOnce = true;
    p.preferOpen = false;
    p.mustFinalise = true;
    p.imageKind = static_cast<std::int32_t>(creationFlags_);
    p.trackKind = TrackKind::Audio;
    p.eraseJob = false;
    p.formattingAllowed = true;
    p.formattingRequired = false;
    // Pauses of their own need the whole disc written at once.
    p.noTrackAtOnce = pausesChanged;
    providers_.SetEnabled(true);
    providers_.SetParameters(p);
}

} // namespace orbx
