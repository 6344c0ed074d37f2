#pragma once
// A fragmented disc image: session descriptors and the two queues, filled by a producer and
// read by a consumer, possibly on different threads. One recursive lock guards everything,
// so that a subclass hook that runs inside Next may add to the queues; Next never holds it
// while it pauses. Producers add entries and end each queue once.
#include "core/CThreadSafeInterface_Impl.h"
#include "orbx/Ref.h"
#include "image/DiscImageOrigin.h"
#include "orbx/IDiscImageFragment.h"
#include "orbx/IDiscImageVerifier.h"
#include "orbx/IFragmentedDiscImage.h"
#include "orbx/ISessionDescriptor.h"

#include <mutex>
#include <vector>

namespace orbx {

class IStatusDevice;

class CFragmentedDiscImage_Impl : public CThreadSafeInterface_Impl<IFragmentedDiscImage, iid::FragmentedDiscImage> {
public:
    CFragmentedDiscImage_Impl() = default;

    // 0, 84 and 158.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;

    IInterface* GetBaseDiscId() override;
    IInterface* GetDiscTypeName() override;
    IInterface* GetDiscCategoryName() override;
    bool HasBaseDiscChanged() override;

    std::int32_t GetSessionCount() override;
    ISessionDescriptor* GetSessionDescriptor(std::int32_t i) override;
    bool GetImageFlag() override;
    bool IsRereadable() override;
    bool GetSecondImageFlag() override;
    bool SelectQueue(std::int32_t queue) override;
    std::int32_t Next(std::int32_t timeoutMs) override;
    IDiscImageFragment* GetCurrentFragment() override;
    IDiscImageVerifier* GetCurrentVerifier() override;

    // Producer side. Each takes its own reference on what it keeps.
    virtual void AddSessionDescriptor(ISessionDescriptor* descriptor);
    virtual void SetBaseDisc(ICDRom* disc);
    // Back to empty queues that may still grow; the image flag set again.
    virtual void Clear();
    virtual bool SetImageFlag(bool flag);
    virtual void SetDiscTypeName(IInterface* name);
    virtual void SetDiscCategoryName(IInterface* name);
    virtual void SetBaseDiscId(IInterface* id);
    virtual void AddFragment(IDiscImageFragment* fragment);
    virtual void EndFragments();
    // A verifier of the fragment's blocks as 2048-byte user data, with a reference; null for
    // a read-once fragment, a fragment not inside one track of the descriptor, and a track
    // that is not mode 1.
    virtual IDiscImageVerifier* CreateVerifier(ISessionDescriptor* descriptor, IDiscImageFragment* fragment,
                                               IStatusDevice* sd);
    virtual void AddVerifier(IDiscImageVerifier* verifier);
    virtual void EndVerifiers();
    virtual void SetSessionDescriptor(std::int32_t i, ISessionDescriptor* descriptor);

    // What a streaming producer sets while it builds the image.
    void SetRereadable(bool rereadable);
    void SetSecondImageFlag(bool flag);
    void SetReleaseConsumedFragments(bool release);
    void SetReleaseConsumedVerifiers(bool release);

protected:
    ~CFragmentedDiscImage_Impl() override = default;

    // Hooks of Next, run under the lock. OnFragmentsExhausted: the fragment queue has ended.
    virtual void OnFragmentsExhausted() {}
    // While more fragments (verifiers) may come; false makes Next answer kNextRefused.
    virtual bool BeforeNextFragment() { return true; }
    virtual bool BeforeNextVerifier() { return true; }

private:
    enum class Step { Answer, Pause };
    bool readsVerifiers() const { return selectedQueue_ == 1; }
    bool readsFragments() const { return selectedQueue_ == 0 || selectedQueue_ == -1; }
    Step step(std::int32_t& answer);

    mutable std::recursive_mutex lock_;
    DiscImageOrigin origin_;
    bool imageFlag_ = true;
    std::vector<Ref<ISessionDescriptor>> descriptors_;
    std::vector<Ref<IDiscImageFragment>> fragments_;
    std::vector<Ref<IDiscImageVerifier>> verifiers_;
    std::int32_t selectedQueue_ = -1;
    std::int32_t position_ = -1;
    bool moreVerifiersComing_ = true;
    bool moreFragmentsComing_ = true;
    bool rereadable_ = true;
    bool secondImageFlag_ = false;
    bool releaseConsumedFragments_ = false;
    bool releaseConsumedVerifiers_ = false;
};

} // namespace orbx
