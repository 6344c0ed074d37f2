#include "video/CVideoCDImageCreator.h"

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
#include "orbx/IProject.h"
#include "orbx/ISimpleVideoComponent2.h"
#include "orbx/ISimpleVideoSegment.h"
#include "orbx/ISimpleVideoSequence.h"
#include "video/CDVDVideoImager.h"
#include "video/CVideoCDImager.h"
#include "video/VideoManager.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string>

namespace orbx {

namespace {

constexpr std::int32_t kNotCompatible = -82;
constexpr std::int32_t kNotEmpty = -78;
constexpr std::int32_t kNotWritable = -77;
constexpr std::int32_t kTargetCheckClass = 0x1F;
constexpr std::int32_t kErrorLevel = 1;
constexpr std::int32_t kCdRw = 2, kDvdMinusRw = 7;
constexpr std::int64_t kDvdSector = 2048, kCdSector = 2352, kForm2Payload = 2324;
constexpr double kMaxWaitSeconds = 10.0;

bool equalsIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

std::int64_t ceilDiv(std::int64_t bytes, std::int64_t unit)
{
    return bytes <= 0 ? 0 : (bytes + unit - 1) / unit;
}

// The gap the size estimate counts for each track of a video CD.
std::int64_t trackGap(std::int32_t kind)
{
    return kind == SuperVideoCD ? 150 : 225;
}

Ref<ISimpleVideoComponent> videoComponentOf(IProject* project)
{
    IManager* manager = VideoManager();
    if (!project || !manager)
        return nullptr;
    auto type = Ref<IString>::adopt(manager->CreateString("SimpleVideo", -1));
    if (!type)
        return nullptr;
    auto components = Ref<IEnum>::adopt(project->EnumComponents(type.get()));
    if (!components || !components->HasMore())
        return nullptr;
    return Ref<ISimpleVideoComponent>::adopt(
        static_cast<ISimpleVideoComponent*>(components->Next(iid::SimpleVideoComponent)));
}

bool hasText(IString* s)
{
    return s && s->GetA() && *s->GetA();
}

} // namespace

VideoDiscTarget VideoDiscTargetOf(const char* text)
{
    VideoDiscTarget t;
    if (!text)
        return t;
    if (equalsIgnoringCase(text, "video.dvd-video"))
        t.dvd = true;
    else if (equalsIgnoringCase(text, "video.videocd11"))
        t.kind = VideoCD11;
    else if (equalsIgnoringCase(text, "video.supervcd"))
        t.kind = SuperVideoCD;
    return t;
}

CVideoCDImageCreator* CVideoCDImageCreator::create(IStatusDevice* statusDevice)
{
    auto* creator = new (std::nothrow) CVideoCDImageCreator;
    if (!creator)
        return nullptr;
    auto hold = Ref<CVideoCDImageCreator>::adopt(creator);
    try {
        creator->statusDevice_ = statusDevice ? Ref<IStatusDevice>(statusDevice)
                                              : Ref<IStatusDevice>::adopt(VideoManagerStatusDevice());
        creator->messageDevice_ = creator->statusDevice_;
        creator->cdTypes_ = Ref<IAcceptableDiscTypes>::adopt(CreateAcceptableDiscTypes());
        creator->cdAndDvdTypes_ = Ref<IAcceptableDiscTypes>::adopt(CreateAcceptableDiscTypes());
        if (!creator->cdTypes_ || !creator->cdAndDvdTypes_)
            return nullptr;
        // Any writeable blank CD, and a CD-RW holding something (it is erased first); for a
        // DVD target also any writeable blank DVD.
        for (IAcceptableDiscTypes* list : {creator->cdTypes_.get(), creator->cdAndDvdTypes_.get()}) {
            list->AddMask(nullptr, "CD", 1, 1, -1, -1);
            list->AddMask("CD-RW", "CD", 0, -1, -1, -1);
        }
        creator->cdAndDvdTypes_->AddMask(nullptr, "DVD", 1, 1, -1, -1);
        creator->providers_.SetEnabled(false);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return hold.detach();
}

CVideoCDImageCreator::~CVideoCDImageCreator()
{
    detachComponent();
}

std::int32_t CVideoCDImageCreator::Release()
{
    if (--count_ > 0)
        return count_;
    DeletingDestructor(static_cast<std::uint32_t>(DestroyFlags::Free));
    return 0;
}

void CVideoCDImageCreator::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CVideoCDImageCreator();
}

bool CVideoCDImageCreator::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    switch (interfaceNumber) {
    case iid::Main:
    case iid::DiscImageCreator:
    case iid::MediaDiscImageCreator:
        *out = static_cast<IMediaDiscImageCreator*>(this);
        break;
    case iid::SegmentedDiscImageCreator:
        *out = static_cast<ISegmentedDiscImageCreator*>(this);
        break;
    case iid::SimpleVideoComponentListener:
        *out = static_cast<ISimpleVideoComponentListener*>(this);
        break;
    default:
        *out = nullptr;
        return false;
    }
    AddRef();
    return true;
}

VideoDiscTarget CVideoCDImageCreator::target()
{
    if (!component_)
        return {};
    auto text = Ref<IString>::adopt(component_->GetTargetType());
    return VideoDiscTargetOf(text ? text->GetA() : nullptr);
}

template <class Visit>
void CVideoCDImageCreator::forEachSegment(Visit&& visit, ISimpleVideoSegment* removing)
{
    if (!component_)
        return;
    auto all = Ref<IEnum>::adopt(component_->EnumSegments());
    while (all && all->HasMore()) {
        auto segment = Ref<ISimpleVideoSegment>::adopt(static_cast<ISimpleVideoSegment*>(all->Next(iid::SimpleVideoSegment)));
        if (!segment || segment.get() == removing)
            continue;
        visit(segment, segment->GetDuration(), static_cast<std::int64_t>(segment->GetLength()));
    }
}

std::vector<CVideoCDImageCreator::SegmentFacts> CVideoCDImageCreator::segments()
{
    std::vector<SegmentFacts> out;
    forEachSegment([&](Ref<ISimpleVideoSegment>& segment, double duration, std::int64_t size) {
        out.push_back({std::move(segment), duration, size});
    });
    return out;
}

IOptionsFilterProviderAndListener* CVideoCDImageCreator::GetOptionsFilterProvider(ICDWriter* drive, std::int32_t discType)
{
    return providers_.GetProvider(drive, discType);
}

std::int64_t CVideoCDImageCreator::GetImageSizeInBlocks()
{
    const VideoDiscTarget t = target();
    std::int64_t blocks = t.dvd ? 8 : 300;
    forEachSegment([&](const Ref<ISimpleVideoSegment>&, double, std::int64_t size) {
        blocks += t.dvd ? ceilDiv(size, kDvdSector) + 8 : ceilDiv(size, kForm2Payload) + trackGap(t.kind);
    });
    return blocks;
}

std::int64_t CVideoCDImageCreator::GetImageSizeInBytes()
{
    return GetImageSizeInBlocks() * (target().dvd ? kDvdSector : kCdSector);
}

std::int64_t CVideoCDImageCreator::BlocksToBytes(std::int64_t blocks)
{
    return blocks * (target().dvd ? kDvdSector : kForm2Payload);
}

double CVideoCDImageCreator::GetTotalDuration()
{
    double seconds = 0;
    forEachSegment([&](const Ref<ISimpleVideoSegment>&, double duration, std::int64_t) { seconds += duration; });
    return seconds;
}

double CVideoCDImageCreator::BlocksToSeconds(std::uint64_t blocks)
{
    return static_cast<double>(blocks) / 75.0;
}

std::int64_t CVideoCDImageCreator::GetRemainingPayloadBytes(std::int32_t extraSegments, std::uint64_t capacityBlocks)
{
    if (!component_)
        return 0;
    const VideoDiscTarget t = target();
    std::int64_t tracks = extraSegments;
    std::int64_t blocks = static_cast<std::int64_t>(capacityBlocks);
    forEachSegment([&](const Ref<ISimpleVideoSegment>&, double, std::int64_t size) {
        ++tracks;
        blocks -= ceilDiv(size, t.dvd ? kDvdSector : kForm2Payload);
    });
    if (t.dvd)
        return (blocks - 2 * tracks - 300) * kDvdSector;
    return (blocks - trackGap(t.kind) * tracks) * kForm2Payload;
}

IAcceptableDiscTypes* CVideoCDImageCreator::GetAcceptableDiscTypes()
{
    IAcceptableDiscTypes* list = listFor(target());
    list->SetMinimumCapacity(GetImageSizeInBlocks());
    return list->Clone();
}

bool CVideoCDImageCreator::CheckTarget(ICDR* disc)
{
    IAcceptableDiscTypes* list = listFor(target());
    list->SetMinimumCapacity(GetImageSizeInBlocks());
    if (list->AcceptsDisc(disc, nullptr))
        return true;
    const std::int32_t discType = disc ? disc->GetDiscType() : -1;
    std::int32_t message = kNotCompatible;
    if (disc && GetDiscTypeOverwriteClass(discType, true) != OverwriteClass::InPlace) {
        if (disc->IsFinalized())
            message = kNotWritable;
        else if (!disc->IsBlank())
            message = kNotEmpty;
    }
    reportMessage(statusDevice_.get(), kTargetCheckClass, kErrorLevel, message,
                  {{"DT", PropertyType::Int, static_cast<std::uint32_t>(discType)}});
    return false;
}

bool CVideoCDImageCreator::NeedsErase(ICDR* disc)
{
    if (!disc)
        return false;
    const std::int32_t type = disc->GetDiscType();
    return (type == kCdRw || type == kDvdMinusRw) && disc->IsErasable() && !disc->IsBlank();
}

void CVideoCDImageCreator::detachComponent()
{
    if (component_)
        component_->RemoveListener(static_cast<ISimpleVideoComponentListener*>(this));
    component_.reset();
    project_.reset();
}

bool CVideoCDImageCreator::SetProject(IProject* project)
{
    detachComponent();
    project_ = Ref<IProject>(project);
    component_ = videoComponentOf(project);
    if (component_)
        component_->AddListener(static_cast<ISimpleVideoComponentListener*>(this));
    RefreshFilterParameters();
    return true;
}

bool CVideoCDImageCreator::AcceptsProject(IProject* project)
{
    return static_cast<bool>(videoComponentOf(project));
}

IProject* CVideoCDImageCreator::GetProject()
{
    return Ref<IProject>(project_.get()).detach();
}

void CVideoCDImageCreator::SetStatusDevice(IStatusDevice* device)
{
    messageDevice_ = device ? Ref<IStatusDevice>(device) : statusDevice_;
}

void CVideoCDImageCreator::OnSegmentInserted(ISimpleVideoComponent*, ISimpleVideoSegment*, std::int32_t)
{
    RefreshFilterParameters();
}

void CVideoCDImageCreator::OnSegmentRemoving(ISimpleVideoComponent*, ISimpleVideoSegment* segment)
{
    // Told before the segment goes: count the component as it will be.
    RefreshFilterParameters(segment);
}

void CVideoCDImageCreator::RefreshFilterParameters(ISimpleVideoSegment* removing)
{
    providers_.SetEnabled(static_cast<bool>(project_));
    const VideoDiscTarget t = target();
    if (!component_)
        return;
    BuildParameters p;
    p.existingSessions = 0;
    p.newSessions = 1;
    p.existingTracks = 0;
    // One data track and one track per segment on a video CD.
    std::int32_t segmentCount = 0;
    forEachSegment([&](const Ref<ISimpleVideoSegment>&, double, std::int64_t) { ++segmentCount; }, removing);
    p.newTracks = t.dvd ? 2 : segmentCount + 1;
    p.preferSessionAtOnce = true;
    p.preferOpen = false;
    p.mustFinalise = true;
    p.imageKind = 1;
    p.trackKind = t.dvd ? TrackKind::Mode1 : TrackKind::Mode2;
    p.eraseJob = false;
    p.formattingAllowed = true;
    p.formattingRequired = false;
    p.noTrackAtOnce = false;
    providers_.SetParameters(p);
}

IDiscImage* CVideoCDImageCreator::CreateDiscImage()
{
    if (!component_ || !VideoManager())
        return nullptr;
    // The imagers keep a shortage of memory inside their builds; the lists made here for
    // them are the slot's own to keep inside.
    return guarded<IDiscImage*>(nullptr, [&] {
        const VideoDiscTarget t = target();
        const std::vector<SegmentFacts> segs = segments();
        return t.dvd ? CreateDVDImage(segs) : CreateVideoCDImage(segs, t.kind);
    });
}

IDiscImage* CVideoCDImageCreator::CreateVideoCDImage(const std::vector<SegmentFacts>& segs, std::int32_t kind)
{
    auto imager = Ref<CVideoCDImager>::adopt(
        new (std::nothrow) CVideoCDImager(VideoManager(), statusDevice_.get(), messageDevice_.get()));
    if (!imager)
        return nullptr;
    const double wait = std::clamp(pauseTime_, 0.0, kMaxWaitSeconds);
    for (std::size_t i = 0; i < segs.size(); ++i) {
        auto source = Ref<IString>::adopt(segs[i].segment->GetSource());
        imager->AddTrack(std::int32_t(i), source.get(), wait);
    }
    auto label = Ref<IString>::adopt(component_->GetVolumeLabel());
    if (hasText(label.get())) {
        imager->SetAlbumId(label.get());
        imager->SetLabel(label.get());
    }
    if (!imager->Build(kind))
        return nullptr;
    return imager.detach();
}

IDiscImage* CVideoCDImageCreator::CreateDVDImage(const std::vector<SegmentFacts>& segs)
{
    auto imager = Ref<CDVDVideoImager>::adopt(
        new (std::nothrow) CDVDVideoImager(VideoManager(), statusDevice_.get(), messageDevice_.get()));
    if (!imager)
        return nullptr;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        auto source = Ref<IString>::adopt(segs[i].segment->GetSource());
        imager->AddSource(std::int32_t(i), source.get(), 0);
    }
    auto indexOf = [&](ISimpleVideoSegment* segment) {
        for (std::size_t i = 0; i < segs.size(); ++i)
            if (segs[i].segment.get() == segment)
                return std::int32_t(i);
        return std::int32_t(-1);
    };
    // One title set per sequence, its items the chapters with their values as still times;
    // a component without sequences plays each segment as a title set of its own.
    bool sequenced = false;
    if (auto withSequences = queryAs<ISimpleVideoComponent2>(component_.get(), iid::SimpleVideoComponent2)) {
        auto sequences = Ref<IEnum>::adopt(withSequences->EnumSequences());
        while (sequences && sequences->HasMore()) {
            auto sequence = Ref<ISimpleVideoSequence>::adopt(
                static_cast<ISimpleVideoSequence*>(sequences->Next(iid::SimpleVideoSequence)));
            if (!sequence)
                continue;
            sequenced = true;
            const std::int32_t set = imager->AddTitleSet();
            for (std::int32_t j = 0; j < sequence->GetCount(); ++j) {
                auto item = Ref<ISimpleVideoSegment>::adopt(sequence->GetSegment(j));
                imager->AddChapter(set, indexOf(item.get()), sequence->GetEntryValue(j));
            }
        }
    }
    if (!sequenced)
        for (std::size_t i = 0; i < segs.size(); ++i)
            imager->AddChapter(imager->AddTitleSet(), std::int32_t(i), -1.0);
    auto label = Ref<IString>::adopt(component_->GetVolumeLabel());
    if (hasText(label.get())) {
        imager->SetAlbumId(label.get());
        imager->SetLabel(label.get());
    }
    if (!imager->Build())
        return nullptr;
    return imager.detach();
}

} // namespace orbx
