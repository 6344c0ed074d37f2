/*
 * Holds the fragment and verifier queues between a producer that appends to them and a consumer
 * that walks one of them with Next. SelectQueue picks the queue and puts position_ before its
 * first entry; Next then repeats step until there is an answer, pausing outside the lock, and the
 * GetCurrent methods hand out the entry at position_. A queue ends for the consumer only when its
 * entries are used up and the producer has called EndFragments or EndVerifiers.
 */
#include "image/CFragmentedDiscImage_Impl.h"

#include "disc/SectorConversion.h"
#include "image/CDiscImageVerifier_Impl.h"
#include "orbx/IBlockReadStream.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"

#include <cstdint>

namespace orbx {

using Guard = std::lock_guard<std::recursive_mutex>;

bool CFragmentedDiscImage_Impl::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    // The cast comes before the conversion to void*, which forgets the type: the caller will read
    // the pointer as an IDiscImage.
    if (interfaceNumber == iid::DiscImage) {
        *out = static_cast<IDiscImage*>(this);
        AddRef();
        return true;
    }
    return CThreadSafeInterface_Impl::QueryInterface(interfaceNumber, out);
}

IInterface* CFragmentedDiscImage_Impl::GetBaseDiscId() { Guard g(lock_); return origin_.GetBaseDiscId(); }
IInterface* CFragmentedDiscImage_Impl::GetDiscTypeName() { Guard g(lock_); return origin_.GetDiscTypeName(); }
IInterface* CFragmentedDiscImage_Impl::GetDiscCategoryName() { Guard g(lock_); return origin_.GetDiscCategoryName(); }
bool CFragmentedDiscImage_Impl::HasBaseDiscChanged() { Guard g(lock_); return origin_.HasBaseDiscChanged(); }

std::int32_t CFragmentedDiscImage_Impl::GetSessionCount()
{
    Guard g(lock_);
    return static_cast<std::int32_t>(descriptors_.size());
}

ISessionDescriptor* CFragmentedDiscImage_Impl::GetSessionDescriptor(std::int32_t i)
{
    Guard g(lock_);
    // The temporary Ref takes a reference and detach passes it to the caller, who must release it.
    // The index is not checked here, so it must be from 0 to GetSessionCount() - 1.
    return Ref<ISessionDescriptor>(descriptors_[static_cast<std::size_t>(i)]).detach();
}

bool CFragmentedDiscImage_Impl::GetImageFlag() { Guard g(lock_); return imageFlag_; }
bool CFragmentedDiscImage_Impl::IsRereadable() { Guard g(lock_); return rereadable_; }
bool CFragmentedDiscImage_Impl::GetSecondImageFlag() { Guard g(lock_); return secondImageFlag_; }

bool CFragmentedDiscImage_Impl::SelectQueue(std::int32_t queue)
{
    Guard g(lock_);
    selectedQueue_ = queue;
    // One before the first entry, so the next call of Next lands on entry 0. Selecting the same
    // queue again therefore starts it over.
    position_ = -1;
    return true;
}

namespace {

// Steps 3 and 4 of Next on one queue: the consumed entry dropped when asked, then the next
// one made current if it is there.
template <class T> bool moveOn(std::vector<Ref<T>>& queue, std::int32_t& position, bool releaseConsumed)
{
    auto n = static_cast<std::int32_t>(queue.size());
    // The slot is emptied, not erased, so the indexes of later entries stay valid. With three
    // entries and position 0, entry 0 becomes null and the position goes to 1. This happens even
    // if no next entry is there yet, so while the consumer waits the current entry may already be
    // gone.
    if (releaseConsumed && position >= 0 && position < n)
        queue[static_cast<std::size_t>(position)].reset();
    if (position + 1 < n) {
        ++position;
        return true;
    }
    return false;
}

} // namespace

CFragmentedDiscImage_Impl::Step CFragmentedDiscImage_Impl::step(std::int32_t& answer)
{
    bool verifiers = readsVerifiers();
    // The hook runs before the queue is looked at, so an entry it adds is found on this same pass.
    // It runs again on each pass of a waiting Next, about once a millisecond, and no longer once
    // the queue has been ended.
    if (verifiers ? moreVerifiersComing_ : moreFragmentsComing_) {
        if (!(verifiers ? BeforeNextVerifier() : BeforeNextFragment())) {
            answer = kNextRefused;
            return Step::Answer;
        }
    }
    bool advanced = verifiers ? moveOn(verifiers_, position_, releaseConsumedVerifiers_)
                              : moveOn(fragments_, position_, releaseConsumedFragments_);
    if (advanced) {
        answer = kNextAdvanced;
        return Step::Answer;
    }
    // The flag matters only after moveOn has found nothing: entries queued before the end was
    // declared are still handed out one by one.
    if (verifiers && moreVerifiersComing_)
        return Step::Pause;
    if (readsFragments()) {
        if (moreFragmentsComing_)
            return Step::Pause;
        // Each further call of Next at the end comes through here again, so an override must bear
        // being run more than once.
        OnFragmentsExhausted();
    }
    answer = kNextEnded;
    return Step::Answer;
}

std::int32_t CFragmentedDiscImage_Impl::Next(std::int32_t timeoutMs)
{
    const std::int64_t began = timeoutMs > 0 ? tavu::win32::currentTimeMicros() : 0;
    for (;;) {
        {
            // Taken anew for each pass and released before the sleep; the hooks and the move to
            // the next entry happen under one hold of it.
            Guard g(lock_);
            std::int32_t answer = kNextEnded;
            if (step(answer) == Step::Answer)
                return answer;
        }
        // Outside the lock, so that the producer can add what the consumer waits for.
        tavu::win32::sleep(1);
        if (timeoutMs == -1)
            continue;
        // The limit is tested after a pause, without another look at the queue. A timeout of 0
        // thus means one look, one pause and kNextTimedOut; 250 gives up at the first test after
        // 250000 microseconds have passed. The position has not moved, so the caller can simply
        // call Next again.
        if (timeoutMs <= 0 || tavu::win32::currentTimeMicros() - began >= std::int64_t(timeoutMs) * 1000)
            return kNextTimedOut;
    }
}

IDiscImageFragment* CFragmentedDiscImage_Impl::GetCurrentFragment()
{
    Guard g(lock_);
    // Null before the first successful Next and while the verifier queue is selected, so a
    // fragment is never handed out for a verifier's position.
    if (!readsFragments() || position_ < 0 || position_ >= static_cast<std::int32_t>(fragments_.size()))
        return nullptr;
    return Ref<IDiscImageFragment>(fragments_[static_cast<std::size_t>(position_)]).detach();
}

IDiscImageVerifier* CFragmentedDiscImage_Impl::GetCurrentVerifier()
{
    Guard g(lock_);
    if (!readsVerifiers() || position_ < 0 || position_ >= static_cast<std::int32_t>(verifiers_.size()))
        return nullptr;
    return Ref<IDiscImageVerifier>(verifiers_[static_cast<std::size_t>(position_)]).detach();
}

void CFragmentedDiscImage_Impl::AddSessionDescriptor(ISessionDescriptor* descriptor)
{
    Guard g(lock_);
    descriptors_.emplace_back(descriptor);
}

void CFragmentedDiscImage_Impl::SetBaseDisc(ICDRom* disc) { Guard g(lock_); origin_.SetBaseDisc(disc); }

void CFragmentedDiscImage_Impl::Clear()
{
    Guard g(lock_);
    descriptors_.clear();
    fragments_.clear();
    verifiers_.clear();
    imageFlag_ = true;
    moreVerifiersComing_ = true;
    moreFragmentsComing_ = true;
}

// The value returned is the flag just stored, so setting false answers false.
bool CFragmentedDiscImage_Impl::SetImageFlag(bool flag) { Guard g(lock_); return imageFlag_ = flag; }
void CFragmentedDiscImage_Impl::SetDiscTypeName(IInterface* name) { Guard g(lock_); origin_.SetDiscTypeName(name); }
void CFragmentedDiscImage_Impl::SetDiscCategoryName(IInterface* name) { Guard g(lock_); origin_.SetDiscCategoryName(name); }
void CFragmentedDiscImage_Impl::SetBaseDiscId(IInterface* id) { Guard g(lock_); origin_.SetBaseDiscId(id); }

void CFragmentedDiscImage_Impl::AddFragment(IDiscImageFragment* fragment)
{
    Guard g(lock_);
    fragments_.emplace_back(fragment);
}

// Only lowers the flag; a waiting Next sees it on its next pass, as it polls and needs no wake-up.
void CFragmentedDiscImage_Impl::EndFragments() { Guard g(lock_); moreFragmentsComing_ = false; }

IDiscImageVerifier* CFragmentedDiscImage_Impl::CreateVerifier(ISessionDescriptor* descriptor,
                                                              IDiscImageFragment* fragment, IStatusDevice* sd)
{
    // A verifier reads the fragment's blocks itself, which a read-once fragment cannot give a
    // second time.
    if (!descriptor || !fragment || (fragment->GetKind() & kFragmentReadOnce))
        return nullptr;
    Ref<IBlockReadStream> stream = Ref<IBlockReadStream>::adopt(fragment->GetStream());
    if (!stream)
        return nullptr;
    const std::int64_t s = fragment->GetStart();
    const std::uint64_t blocks = stream->GetBlockCount();
    // Keeps the sum below from overflowing: a block count above INT64_MAX, or a start too close to
    // it, gives no verifier.
    if (blocks > std::uint64_t(INT64_MAX) || s > INT64_MAX - static_cast<std::int64_t>(blocks))
        return nullptr;
    const std::int64_t end = s + static_cast<std::int64_t>(blocks);
    for (std::int32_t i = 0; i < descriptor->GetTrackCount(); ++i) {
        std::int64_t start = descriptor->GetTrackStart(i);
        // The whole fragment must lie within the track. Blocks 400 to 499 have end 500 and fit a
        // track of 200 blocks that starts at 300; with one block more, end is 501 and the search
        // goes on. A fragment across two tracks matches neither.
        if (start > s || end > start + descriptor->GetTrackLength(i))
            continue;
        if (descriptor->GetTrackMode(i) != track_type::Mode1)
            return nullptr;
        // The blocks come in the descriptor's read mode and are cut down to user data, the form
        // the verifier is told to expect.
        Ref<IBlockReadStream> userData = Ref<IBlockReadStream>::adopt(
            ConvertTrackStreamReadMode(stream.get(), descriptor->GetReadMode(), read_mode::UserData, sd));
        if (!userData)
            return nullptr;
        return new CDiscImageVerifier_Impl(s, userData.get(), read_mode::UserData, fragment->GetWeight(), sd);
    }
    return nullptr;
}

void CFragmentedDiscImage_Impl::AddVerifier(IDiscImageVerifier* verifier)
{
    Guard g(lock_);
    verifiers_.emplace_back(verifier);
}

void CFragmentedDiscImage_Impl::EndVerifiers() { Guard g(lock_); moreVerifiersComing_ = false; }

void CFragmentedDiscImage_Impl::SetSessionDescriptor(std::int32_t i, ISessionDescriptor* descriptor)
{
    Guard g(lock_);
    descriptors_[static_cast<std::size_t>(i)] = Ref<ISessionDescriptor>(descriptor);
}

void CFragmentedDiscImage_Impl::SetRereadable(bool rereadable) { Guard g(lock_); rereadable_ = rereadable; }
void CFragmentedDiscImage_Impl::SetSecondImageFlag(bool flag) { Guard g(lock_); secondImageFlag_ = flag; }
// Once set, entries passed by Next are dropped for good, so selecting the queue again finds null
// in their places.
void CFragmentedDiscImage_Impl::SetReleaseConsumedFragments(bool release) { Guard g(lock_); releaseConsumedFragments_ = release; }
void CFragmentedDiscImage_Impl::SetReleaseConsumedVerifiers(bool release) { Guard g(lock_); releaseConsumedVerifiers_ = release; }

} // namespace orbx
