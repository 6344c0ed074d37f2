#include "project/CAudioComponent_Impl.h"

#include "core/ErrorBoundary.h"
#include "orbx/AudioExports.h"
#include "core/CEnumInterfaceCollHolder.h"
#include "orbx/IString.h"
#include "orbx/IMediaSourceInfo.h"
#include "orbx/IAudioComponentListener.h"
#include "orbx/IFilterDesc.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace orbx {

namespace {

// The audio layer's information about a source: null when no decoder opens it.
IMediaSourceInfo* mediaSourceInfo(IString* source)
{
    return ORBX_Audio_GetMediaSourceInfo(source, 0);
}

} // namespace

CAudioComponent_Impl* CAudioComponent_Impl::create(IManager* manager, IInterface* project)
{
    try {
        return new CAudioComponent_Impl(manager, project);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CAudioComponent_Impl::CAudioComponent_Impl(IManager* manager, IInterface* project)
    : TComponent(manager, project, L"Audio")
{
}

CAudioComponent_Impl::~CAudioComponent_Impl()
{
    std::vector<IAudioComponentListener*> listeners;
    listeners.swap(listeners_);
    for (IAudioComponentListener* listener : listeners)
        listener->OnDetached(static_cast<IAudioComponent*>(this));
    // Removed segments and clones that callers still hold point here too.
    for (CSegment* segment : known_)
        segment->clearComponent();
    known_.clear();
    for (CSegment* segment : segments_)
        segment->Release();
}

void CAudioComponent_Impl::forget(CSegment* segment) noexcept
{
    auto it = std::find(known_.begin(), known_.end(), segment);
    if (it != known_.end())
        known_.erase(it);
}

template <class F> void CAudioComponent_Impl::tell(F&& call)
{
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        call(listeners_[i]);
}

std::ptrdiff_t CAudioComponent_Impl::find(IAudioSegment* segment) const
{
    for (std::size_t i = 0; i < segments_.size(); ++i)
        if (static_cast<IAudioSegment*>(segments_[i]) == segment)
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

void CAudioComponent_Impl::AddListener(IAudioComponentListener* listener)
{
    if (!listener)
        return;
    if (!guarded(false, [&] { listeners_.push_back(listener); return true; }))
        return;
    listener->OnAttached(static_cast<IAudioComponent*>(this));
}

void CAudioComponent_Impl::RemoveListener(IAudioComponentListener* listener)
{
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end())
        return;
    std::size_t index = static_cast<std::size_t>(it - listeners_.begin());
    listener->OnDetached(static_cast<IAudioComponent*>(this));
    if (index < listeners_.size() && listeners_[index] == listener)
        listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Copies of the lists: inserts and removals while a host enumerates do not reach them.
IEnum* CAudioComponent_Impl::EnumSegments() { return EnumSnapshot(segments_, static_cast<IAudioComponent*>(this)); }

IAudioSegment* CAudioComponent_Impl::GetSegment(std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= segments_.size())
        return nullptr;
    CSegment* segment = segments_[static_cast<std::size_t>(index)];
    segment->AddRef();
    return segment;
}

std::uint32_t CAudioComponent_Impl::GetSegmentCount()
{
    return static_cast<std::uint32_t>(segments_.size());
}

IAudioSegment* CAudioComponent_Impl::InsertSegment(std::int32_t index, IString* source, bool readSourceInfo)
{
    if (!source)
        return nullptr;
    std::size_t at = index < 0 ? segments_.size() : static_cast<std::size_t>(index);
    if (at > segments_.size())
        return nullptr;
    CSegment* segment = nullptr;
    try {
        segments_.reserve(segments_.size() + 1);
        IMediaSourceInfo* info = readSourceInfo ? mediaSourceInfo(source) : nullptr;
        try {
            segment = new CSegment(this, source, info);
        } catch (...) {
            if (info)
                info->Release();
            throw;
        }
        if (info)
            info->Release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(at), segment);
    segment->AddRef();
    tell([&](IAudioComponentListener* l) { l->OnSegmentInserted(this, segment, static_cast<std::int32_t>(at)); });
    return segment;
}

void CAudioComponent_Impl::MoveSegment(IAudioSegment* segment, std::int32_t newIndex)
{
    std::ptrdiff_t from = find(segment);
    if (from < 0)
        return;
    std::size_t remaining = segments_.size() - 1;
    std::size_t to = newIndex == -1 ? remaining : static_cast<std::size_t>(newIndex);
    if (newIndex < -1 || to > remaining)
        return;
    CSegment* moved = segments_[static_cast<std::size_t>(from)];
    segments_.erase(segments_.begin() + from);
    segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(to), moved);   // capacity is there
    tell([&](IAudioComponentListener* l) { l->OnSegmentMoved(this, segment, newIndex); });
}

void CAudioComponent_Impl::RemoveSegment(IAudioSegment* segment)
{
    if (find(segment) < 0)
        return;
    tell([&](IAudioComponentListener* l) { l->OnSegmentRemoving(this, segment); });
    // A listener may have changed the list.
    std::ptrdiff_t at = find(segment);
    if (at < 0)
        return;
    CSegment* removed = segments_[static_cast<std::size_t>(at)];
    segments_.erase(segments_.begin() + at);
    removed->releaseTwice();
}

void CAudioComponent_Impl::NotifyFilterInserted(IAudioSegment* segment, IFilterDesc* filter, std::int32_t index)
{
    tell([&](IAudioComponentListener* l) { l->OnFilterInserted(this, segment, filter, index); });
}

void CAudioComponent_Impl::NotifyFilterRemoving(IAudioSegment* segment, IFilterDesc* filter)
{
    tell([&](IAudioComponentListener* l) { l->OnFilterRemoving(this, segment, filter); });
}

void CAudioComponent_Impl::NotifyLengthChanging(IAudioSegment* segment, std::uint64_t length)
{
    tell([&](IAudioComponentListener* l) { l->OnSegmentLengthChanging(this, segment, length); });
}

void CAudioComponent_Impl::NotifySourceTimeChanging(IAudioSegment* segment, FileTimeValue time)
{
    tell([&](IAudioComponentListener* l) { l->OnSegmentSourceTimeChanging(this, segment, time); });
}

void CAudioComponent_Impl::NotifyDurationChanging(IAudioSegment* segment, double seconds)
{
    tell([&](IAudioComponentListener* l) { l->OnSegmentDurationChanging(this, segment, seconds); });
}

void CAudioComponent_Impl::NotifyPauseChanging(IAudioSegment* segment, double seconds)
{
    tell([&](IAudioComponentListener* l) { l->OnSegmentPauseChanging(this, segment, seconds); });
}

// --- CSegment ---

CAudioComponent_Impl::CSegment::CSegment(CAudioComponent_Impl* component, IString* source, IMediaSourceInfo* info)
    : source_(source), component_(component)
{
    if (component_)
        component_->known_.push_back(this);
    source_->AddRef();
    if (info) {
        duration_ = info->GetLength();
        MediaSourceRange range{};
        info->GetRange(&range);
        static_assert(sizeof(range) == sizeof(sourceTime_));
        std::memcpy(&sourceTime_, &range, sizeof(range));
        length_ = info->GetThirdValue();
    }
}

CAudioComponent_Impl::CSegment::~CSegment()
{
    if (component_)
        component_->forget(this);
    for (IFilterDesc* filter : filters_)
        filter->Release();
    source_->Release();
}

std::int32_t CAudioComponent_Impl::CSegment::Release()
{
    if (--count_ > 0)
        return count_;
    delete this;
    return 0;
}

void CAudioComponent_Impl::CSegment::releaseTwice()
{
    count_ -= 2;
    if (count_ <= 0)
        delete this;
}

bool CAudioComponent_Impl::CSegment::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::Main || interfaceNumber == iid::AudioSegment) {
        *out = static_cast<IAudioSegment*>(this);
        AddRef();
        return true;
    }
    *out = nullptr;
    return false;
}

IString* CAudioComponent_Impl::CSegment::GetSource()
{
    source_->AddRef();
    return source_;
}

void CAudioComponent_Impl::CSegment::GetSourceTime(FileTimeValue* out)
{
    if (out)
        *out = sourceTime_;
}

void CAudioComponent_Impl::CSegment::SetSourceTime(FileTimeValue time)
{
    if (component_)
        component_->NotifySourceTimeChanging(this, time);
    sourceTime_ = time;
}

void CAudioComponent_Impl::CSegment::SetLength(std::uint64_t length)
{
    if (component_)
        component_->NotifyLengthChanging(this, length);
    length_ = length;
}

void CAudioComponent_Impl::CSegment::SetDuration(double seconds)
{
    if (component_)
        component_->NotifyDurationChanging(this, seconds);
    duration_ = seconds;
}

void CAudioComponent_Impl::CSegment::SetPause(double seconds)
{
    if (component_)
        component_->NotifyPauseChanging(this, seconds);
    pause_ = seconds;
}

void CAudioComponent_Impl::CSegment::InsertFilter(std::int32_t index, IFilterDesc* filter)
{
    if (!filter)
        return;
    std::size_t at = (index < 0 || static_cast<std::size_t>(index) > filters_.size())
                         ? filters_.size() : static_cast<std::size_t>(index);
    try {
        filters_.insert(filters_.begin() + static_cast<std::ptrdiff_t>(at), filter);
    } catch (const std::bad_alloc&) {
        return;
    }
    filter->AddRef();
    if (component_)
        component_->NotifyFilterInserted(this, filter, static_cast<std::int32_t>(at));
}

void CAudioComponent_Impl::CSegment::RemoveFilter(IFilterDesc* filter)
{
    auto it = std::find(filters_.begin(), filters_.end(), filter);
    if (it == filters_.end())
        return;
    std::size_t at = static_cast<std::size_t>(it - filters_.begin());
    if (component_)
        component_->NotifyFilterRemoving(this, filter);
    if (at < filters_.size() && filters_[at] == filter) {
        filters_.erase(filters_.begin() + static_cast<std::ptrdiff_t>(at));
        filter->Release();
    }
}

IEnum* CAudioComponent_Impl::CSegment::EnumFilters() { return EnumSnapshot(filters_, this); }

void CAudioComponent_Impl::CSegment::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CSegment();
}

IAudioSegment* CAudioComponent_Impl::CSegment::Clone()
{
    // The room for the copy's entries is taken first: a copy short of a filter would go out
    // as if it were whole.
    CSegment* copy = nullptr;
    try {
        if (component_)
            component_->known_.reserve(component_->known_.size() + 1);
        copy = new CSegment(component_, source_, nullptr);
        copy->filters_.reserve(filters_.size());
    } catch (const std::bad_alloc&) {
        if (copy)
            copy->Release();
        return nullptr;
    }
    copy->pause_ = pause_;
    copy->duration_ = duration_;
    copy->sourceTime_ = sourceTime_;
    copy->length_ = length_;
    for (IFilterDesc* filter : filters_)
        copy->InsertFilter(-1, filter);
    return copy;
}

} // namespace orbx
