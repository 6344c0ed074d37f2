#pragma once
// As CInterface_Impl, with an interlocked count so that references may be taken and
// dropped from several threads. It gives no other protection: objects that need a lock
// take their own.
#include "orbx/IInterface.h"
#include "orbx/InterfaceNumbers.h"

#include <atomic>
#include <cstdint>

namespace orbx {

template <class I, std::int32_t N>
class CThreadSafeInterface_Impl : public I {
public:
    CThreadSafeInterface_Impl() = default;
    CThreadSafeInterface_Impl(const CThreadSafeInterface_Impl&) = delete;
    CThreadSafeInterface_Impl& operator=(const CThreadSafeInterface_Impl&) = delete;

    std::int32_t AddRef() override { return count_.fetch_add(1) + 1; }     // slot 0

    std::int32_t Release() override                                         // slot 1
    {
        std::int32_t left = count_.fetch_sub(1) - 1;
        if (left > 0)
            return left;
        delete this;
        return 0;
    }

    bool QueryInterface(std::int32_t interfaceNumber, void** out) override  // slot 2
    {
        if (interfaceNumber == iid::Main || interfaceNumber == N) {
            *out = static_cast<I*>(this);
            AddRef();
            return true;
        }
        *out = nullptr;
        return false;
    }

protected:
    virtual ~CThreadSafeInterface_Impl() = default;

    // A reference for a finder that reaches the object through a table which does not hold
    // it: none, false, once the last reference has gone and the object is on its way out.
    bool addRefUnlessEnding()
    {
        std::int32_t n = count_.load();
        while (n > 0)
            if (count_.compare_exchange_weak(n, n + 1))
                return true;
        return false;
    }

private:
    std::atomic<std::int32_t> count_{1};
};

} // namespace orbx
