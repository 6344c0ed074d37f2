#pragma once
// The implementation of IInterface for a class with several interfaces, each of which has
// IInterface at its start: one interlocked count and the three IInterface slots, shared by
// every base. The class says through face() which of its interfaces a number gives.
#include "orbx/IInterface.h"

#include <atomic>
#include <cstdint>

namespace orbx {

template <class... I>
class CMultiInterface_Impl : public I... {
public:
    CMultiInterface_Impl() = default;
    CMultiInterface_Impl(const CMultiInterface_Impl&) = delete;
    CMultiInterface_Impl& operator=(const CMultiInterface_Impl&) = delete;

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
        *out = face(interfaceNumber);
        if (!*out)
            return false;
        AddRef();
        return true;
    }

protected:
    // Not part of any orbx layout: both follow the first interface's own slots.
    virtual ~CMultiInterface_Impl() = default;
    // The interface that the number gives, as that interface's pointer; null when the object
    // does not answer it.
    virtual void* face(std::int32_t interfaceNumber) = 0;

private:
    std::atomic<std::int32_t> count_{1};
};

} // namespace orbx
