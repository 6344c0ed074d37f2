#include "project/CSimpleVideoComponent_Impl.h"

#include "core/ErrorBoundary.h"
#include "core/CEnumInterfaceCollHolder.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/IMediaSourceInfo.h"
#include "orbx/ISimpleVideoComponentListener2.h"
#include "orbx/ISimpleVideoSourceInfo.h"
#include "orbx/VideoExports.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace orbx {

namespace {

// What the video side's analysis knows of the source, or null (no video manager, no MPEG).
IMediaSourceInfo* simpleVideoSourceInfo(IString* source)
{
    return ORBX_Video_GetSimpleVideoSourceInfo(source, nullptr);
}

template <class T> void forgetIn(std::vector<T*>& known, T* item) noexcept
{
    auto it = std::find(known.begin(), known.end(), item);
    if (it != known.end())
        known.erase(it);
}

template <class T, class U> std::ptrdiff_t indexIn(const std::vector<T*>& list, U* item)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (static_cast<U*>(list[i]) == item)
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

} // namespace

CSimpleVideoComponent_Impl* CSimpleVideoComponent_Impl::create(IManager* manager, IInterface* project)
{
    try {
        return new CSimpleVideoComponent_Impl(manager, project);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CSimpleVideoComponent_Impl::CSimpleVideoComponent_Impl(IManager* manager, IInterface* project)
    : TComponent(manager, project, L"SimpleVideo"),
      targetType_(Ref<IString>::adopt(manager->CreateStringWUTF8(L"video.videocd20", -1))),
      label_(Ref<IString>::adopt(manager->CreateString("VIDEOCD", -1)))
{
    if (!targetType_ || !label_)
        throw std::bad_alloc();
}

CSimpleVideoComponent_Impl::~CSimpleVideoComponent_Impl()
{
    std::vector<ISimpleVideoComponentListener*> listeners;
    listeners.swap(listeners_);
    for (ISimpleVideoComponentListener* listener : listeners)
        listener->OnDetached(self());
    // Removed segments and sequences and clones that callers still hold point here too.
    for (CSegment* segment : knownSegments_)
        segment->clearComponent();
    for (CSequence* sequence : knownSequences_)
        sequence->clearComponent();
    knownSegments_.clear();
    knownSequences_.clear();
    for (CSegment* segment : segments_)
        segment->Release();
    for (CSequence* sequence : sequences_)
        sequence->Release();
}

bool CSimpleVideoComponent_Impl::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::SimpleVideoComponent) {
        *out = self();
        AddRef();
        return true;
    }
    return TComponent::QueryInterface(interfaceNumber, out);
}

void CSimpleVideoComponent_Impl::forget(CSegment* segment) noexcept { forgetIn(knownSegments_, segment); }
void CSimpleVideoComponent_Impl::forget(CSequence* sequence) noexcept { forgetIn(knownSequences_, sequence); }

bool CSimpleVideoComponent_Impl::owns(ISimpleVideoSegment* segment) const
{
    return indexIn(knownSegments_, segment) >= 0;
}

std::ptrdiff_t CSimpleVideoComponent_Impl::find(ISimpleVideoSegment* segment) const
{
    return indexIn(segments_, segment);
}

std::ptrdiff_t CSimpleVideoComponent_Impl::find(ISimpleVideoSequence* sequence) const
{
    return indexIn(sequences_, sequence);
}

template <class F> void CSimpleVideoComponent_Impl::tell(F&& call)
{
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        call(listeners_[i]);
}

template <class F> void CSimpleVideoComponent_Impl::tellSequenceListeners(F&& call)
{
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        void* out = nullptr;
        if (!listeners_[i]->QueryInterface(iid::SimpleVideoComponentListener2, &out) || !out)
            continue;
        auto* listener = static_cast<ISimpleVideoComponentListener2*>(out);
        call(listener);
        listener->Release();
    }
}

void CSimpleVideoComponent_Impl::AddListener(ISimpleVideoComponentListener* listener)
{
    if (!listener)
        return;
    if (!guarded(false, [&] { listeners_.push_back(listener); return true; }))
        return;
    listener->OnAttached(self());
}

void CSimpleVideoComponent_Impl::RemoveListener(ISimpleVideoComponentListener* listener)
{
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end())
        return;
    std::size_t index = static_cast<std::size_t>(it - listeners_.begin());
    listener->OnDetached(self());
    if (index < listeners_.size() && listeners_[index] == listener)
        listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(index));
}

void CSimpleVideoComponent_Impl::SetTargetType(IString* type)
{
    tell([&](ISimpleVideoComponentListener* l) { l->OnTargetTypeChanging(self(), type); });
    targetType_ = Ref<IString>(type);
}

IString* CSimpleVideoComponent_Impl::GetTargetType()
{
    if (targetType_)
        targetType_->AddRef();
    return targetType_.get();
}

void CSimpleVideoComponent_Impl::SetVolumeLabel(IString* label)
{
    if (!label)
        return;
    tell([&](ISimpleVideoComponentListener* l) { l->OnVolumeLabelChanging(self(), label); });
    label_ = Ref<IString>(label);
}

IString* CSimpleVideoComponent_Impl::GetVolumeLabel()
{
    label_->AddRef();
    return label_.get();
}

// Copies of the lists: inserts and removals while a host enumerates do not reach them.
IEnum* CSimpleVideoComponent_Impl::EnumSegments() { return EnumSnapshot(segments_, self()); }

ISimpleVideoSegment* CSimpleVideoComponent_Impl::GetSegment(std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= segments_.size())
        return nullptr;
    CSegment* segment = segments_[static_cast<std::size_t>(index)];
    segment->AddRef();
    return segment;
}

std::uint32_t CSimpleVideoComponent_Impl::GetSegmentCount()
{
    return static_cast<std::uint32_t>(segments_.size());
}

ISimpleVideoSegment* CSimpleVideoComponent_Impl::InsertSegment(std::int32_t index, IString* source, bool readSourceInfo)
{
    if (!source)
        return nullptr;
    std::size_t at = index < 0 ? segments_.size() : static_cast<std::size_t>(index);
    if (at > segments_.size())
        return nullptr;
    CSegment* segment = nullptr;
    try {
        segments_.reserve(segments_.size() + 1);
        knownSegments_.reserve(knownSegments_.size() + 1);
        IMediaSourceInfo* info = readSourceInfo ? simpleVideoSourceInfo(source) : nullptr;
        try {
            segment = new CSegment(this, nextId_, source, info);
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
    ++nextId_;
    segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(at), segment);   // capacity is there
    segment->AddRef();
    tell([&](ISimpleVideoComponentListener* l) { l->OnSegmentInserted(self(), segment, static_cast<std::int32_t>(at)); });
    return segment;
}

void CSimpleVideoComponent_Impl::RemoveSegment(ISimpleVideoSegment* segment)
{
    if (find(segment) < 0)
        return;
    tell([&](ISimpleVideoComponentListener* l) { l->OnSegmentRemoving(self(), segment); });
    // Listeners may change the lists while they are told; every step looks again.
    std::ptrdiff_t at = find(segment);
    if (at < 0)
        return;
    const std::uint32_t id = segments_[static_cast<std::size_t>(at)]->GetId();
    for (std::size_t i = 0; i < sequences_.size(); ++i) {
        CSequence* sequence = sequences_[i];
        sequence->AddRef();
        for (std::int32_t j = sequence->GetCount() - 1; j >= 0; --j)
            if (j < sequence->GetCount() && sequence->idAt(static_cast<std::size_t>(j)) == id)
                sequence->RemoveEntry(j);
        sequence->Release();
    }
    at = find(segment);
    if (at < 0)
        return;
    CSegment* removed = segments_[static_cast<std::size_t>(at)];
    segments_.erase(segments_.begin() + at);
    removed->releaseTwice();
}

void CSimpleVideoComponent_Impl::MoveSegment(ISimpleVideoSegment* segment, std::int32_t newIndex)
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
    tell([&](ISimpleVideoComponentListener* l) { l->OnSegmentMoved(self(), segment, newIndex); });
}

ISimpleVideoSequence* CSimpleVideoComponent_Impl::CreateSequence()
{
    CSequence* sequence = nullptr;
    try {
        sequences_.reserve(sequences_.size() + 1);
        knownSequences_.reserve(knownSequences_.size() + 1);
        sequence = new CSequence(this);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    sequences_.push_back(sequence);
    sequence->AddRef();
    return sequence;
}

void CSimpleVideoComponent_Impl::RemoveSequence(ISimpleVideoSequence* sequence)
{
    std::ptrdiff_t at = find(sequence);
    if (at < 0)
        return;
    CSequence* removed = sequences_[static_cast<std::size_t>(at)];
    sequences_.erase(sequences_.begin() + at);
    removed->releaseTwice();
}

IEnum* CSimpleVideoComponent_Impl::EnumSequences() { return EnumSnapshot(sequences_, self()); }

ISimpleVideoSegment* CSimpleVideoComponent_Impl::FindSegmentById(std::uint32_t id)
{
    for (CSegment* segment : segments_)
        if (segment->GetId() == id) {
            segment->AddRef();
            return segment;
        }
    return nullptr;
}

void CSimpleVideoComponent_Impl::NotifyLengthChanging(ISimpleVideoSegment* segment, std::uint64_t length)
{
    tell([&](ISimpleVideoComponentListener* l) { l->OnSegmentLengthChanging(self(), segment, length); });
}

void CSimpleVideoComponent_Impl::NotifySourceTimeChanging(ISimpleVideoSegment* segment, FileTimeValue time)
{
    tell([&](ISimpleVideoComponentListener* l) { l->OnSegmentSourceTimeChanging(self(), segment, time); });
}

void CSimpleVideoComponent_Impl::NotifyDurationChanging(ISimpleVideoSegment* segment, double seconds)
{
    tell([&](ISimpleVideoComponentListener* l) { l->OnSegmentDurationChanging(self(), segment, seconds); });
}

void CSimpleVideoComponent_Impl::NotifySequenceAdded(ISimpleVideoSequence* sequence)
{
    tellSequenceListeners([&](ISimpleVideoComponentListener2* l) { l->OnSequenceAdded(self(), sequence); });
}

void CSimpleVideoComponent_Impl::NotifySequenceRemoved(ISimpleVideoSequence* sequence)
{
    tellSequenceListeners([&](ISimpleVideoComponentListener2* l) { l->OnSequenceRemoved(self(), sequence); });
}

void CSimpleVideoComponent_Impl::NotifyEntryAdded(ISimpleVideoSequence* sequence, ISimpleVideoSegment* segment,
                                                  std::int32_t index)
{
    tellSequenceListeners([&](ISimpleVideoComponentListener2* l) { l->OnEntryAdded(self(), sequence, segment, index); });
}

void CSimpleVideoComponent_Impl::NotifyEntryRemoving(ISimpleVideoSequence* sequence, ISimpleVideoSegment* segment,
                                                     std::int32_t index)
{
    tellSequenceListeners(
        [&](ISimpleVideoComponentListener2* l) { l->OnEntryRemoving(self(), sequence, segment, index); });
}

void CSimpleVideoComponent_Impl::NotifyEntryValueChanging(ISimpleVideoSequence* sequence, ISimpleVideoSegment* segment,
                                                          std::int32_t index, double value)
{
    tellSequenceListeners(
        [&](ISimpleVideoComponentListener2* l) { l->OnEntryValueChanging(self(), sequence, segment, index, value); });
}

// --- CSegment ---

CSimpleVideoComponent_Impl::CSegment::CSegment(CSimpleVideoComponent_Impl* component, std::uint32_t id,
                                               IString* source, IMediaSourceInfo* info)
    : id_(id), source_(source), component_(component)
{
    if (component_)
        component_->knownSegments_.push_back(this);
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

CSimpleVideoComponent_Impl::CSegment::~CSegment()
{
    if (component_)
        component_->forget(this);
    source_->Release();
}

std::int32_t CSimpleVideoComponent_Impl::CSegment::Release()
{
    if (--count_ > 0)
        return count_;
    delete this;
    return 0;
}

void CSimpleVideoComponent_Impl::CSegment::releaseTwice()
{
    count_ -= 2;
    if (count_ <= 0)
        delete this;
}

bool CSimpleVideoComponent_Impl::CSegment::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::Main || interfaceNumber == iid::SimpleVideoSegment) {
        *out = static_cast<ISimpleVideoSegment*>(this);
        AddRef();
        return true;
    }
    *out = nullptr;
    return false;
}

IString* CSimpleVideoComponent_Impl::CSegment::GetSource()
{
    source_->AddRef();
    return source_;
}

void CSimpleVideoComponent_Impl::CSegment::SetDuration(double seconds)
{
    if (component_)
        component_->NotifyDurationChanging(this, seconds);
    duration_ = seconds;
}

void CSimpleVideoComponent_Impl::CSegment::GetSourceTime(FileTimeValue* out)
{
    if (out)
        *out = sourceTime_;
}

void CSimpleVideoComponent_Impl::CSegment::SetSourceTime(FileTimeValue time)
{
    if (component_)
        component_->NotifySourceTimeChanging(this, time);
    sourceTime_ = time;
}

void CSimpleVideoComponent_Impl::CSegment::SetLength(std::uint64_t length)
{
    if (component_)
        component_->NotifyLengthChanging(this, length);
    length_ = length;
}

void CSimpleVideoComponent_Impl::CSegment::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CSegment();
}

ISimpleVideoSegment* CSimpleVideoComponent_Impl::CSegment::Clone(CSimpleVideoComponent_Impl* component)
{
    CSegment* copy = nullptr;
    try {
        if (component)
            component->knownSegments_.reserve(component->knownSegments_.size() + 1);
        copy = new CSegment(component, id_, source_, nullptr);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    copy->duration_ = duration_;
    copy->sourceTime_ = sourceTime_;
    copy->length_ = length_;
    return copy;
}

// --- CSequence ---

CSimpleVideoComponent_Impl::CSequence::CSequence(CSimpleVideoComponent_Impl* component) : component_(component)
{
    if (component_)
        component_->knownSequences_.push_back(this);
}

CSimpleVideoComponent_Impl::CSequence::~CSequence()
{
    if (component_)
        component_->forget(this);
}

std::int32_t CSimpleVideoComponent_Impl::CSequence::Release()
{
    if (--count_ > 0)
        return count_;
    delete this;
    return 0;
}

void CSimpleVideoComponent_Impl::CSequence::releaseTwice()
{
    count_ -= 2;
    if (count_ <= 0)
        delete this;
}

bool CSimpleVideoComponent_Impl::CSequence::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::Main || interfaceNumber == iid::SimpleVideoSequence) {
        *out = static_cast<ISimpleVideoSequence*>(this);
        AddRef();
        return true;
    }
    *out = nullptr;
    return false;
}

std::int32_t CSimpleVideoComponent_Impl::CSequence::AddSegment(ISimpleVideoSegment* segment)
{
    // Only the component's own segments are known to be CSegments with an id.
    if (!component_ || !segment || !component_->owns(segment))
        return -1;
    try {
        entries_.push_back({static_cast<CSegment*>(segment)->GetId(), -1.0});
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const auto index = static_cast<std::int32_t>(entries_.size() - 1);
    component_->NotifyEntryAdded(this, segment, index);
    return index;
}

void CSimpleVideoComponent_Impl::CSequence::RemoveEntry(std::int32_t index)
{
    if (!inRange(index))
        return;
    const std::uint32_t id = entries_[static_cast<std::size_t>(index)].id;
    if (component_) {
        // Null for an entry whose segment is gone: told as null, nothing to release.
        ISimpleVideoSegment* segment = component_->FindSegmentById(id);
        component_->NotifyEntryRemoving(this, segment, index);
        if (segment)
            segment->Release();
    }
    // A listener may have changed the entries.
    if (inRange(index) && entries_[static_cast<std::size_t>(index)].id == id)
        entries_.erase(entries_.begin() + index);
}

ISimpleVideoSegment* CSimpleVideoComponent_Impl::CSequence::GetSegment(std::int32_t index)
{
    if (!inRange(index) || !component_)
        return nullptr;
    return component_->FindSegmentById(entries_[static_cast<std::size_t>(index)].id);
}

void CSimpleVideoComponent_Impl::CSequence::SetEntryValue(std::int32_t index, double value)
{
    if (!inRange(index))
        return;
    if (component_) {
        ISimpleVideoSegment* segment = component_->FindSegmentById(entries_[static_cast<std::size_t>(index)].id);
        component_->NotifyEntryValueChanging(this, segment, index, value);
        if (segment)
            segment->Release();
    }
    if (inRange(index))
        entries_[static_cast<std::size_t>(index)].value = value;
}

double CSimpleVideoComponent_Impl::CSequence::GetEntryValue(std::int32_t index)
{
    return inRange(index) ? entries_[static_cast<std::size_t>(index)].value : -1.0;
}

void CSimpleVideoComponent_Impl::CSequence::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CSequence();
}

ISimpleVideoSequence* CSimpleVideoComponent_Impl::CSequence::Clone(CSimpleVideoComponent_Impl* component)
{
    CSequence* copy = nullptr;
    try {
        if (component)
            component->knownSequences_.reserve(component->knownSequences_.size() + 1);
        copy = new CSequence(component);
        copy->entries_ = entries_;
    } catch (const std::bad_alloc&) {
        delete copy;
        return nullptr;
    }
    return copy;
}

} // namespace orbx
