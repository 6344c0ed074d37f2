#pragma once
#include <cstdint>

namespace tavu {

// The reference count. It starts at 1 (also for copies); when the last reference goes it is
// set to ReleasedCount before destroy() runs, so code that runs during destruction may take
// and drop references to the dying object without destroying it a second time.
class CReferencable {
public:
    static constexpr std::int32_t ReleasedCount = -1000000;

    CReferencable() = default;
    CReferencable(const CReferencable&) : count_(1) {}
    CReferencable& operator=(const CReferencable&) { return *this; }

    virtual ~CReferencable() = default;
    virtual void addRef();
    // Non-zero both while references remain and when the object was destroyed.
    virtual std::int32_t release();
    // Deletes the object; an override may recycle it instead.
    virtual std::int32_t destroy();

    std::int32_t referenceCount() const { return __atomic_load_n(&count_, __ATOMIC_SEQ_CST); }

protected:
    // For classes that replace release, as the cached memory blocks do.
    std::int32_t* countAddress() { return &count_; }

private:
    std::int32_t count_ = 1;
};

} // namespace tavu
