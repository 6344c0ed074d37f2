#pragma once
// The base of the audio side's filters and encoders: a count changed by interlocked
// increment and decrement, starting at 1, and a query that answers 0 and the given numbers.
// Derived is the final class; it declares its destructor slot itself (slot 8 after IFilter's
// seven, 10 after an extended filter's nine, IEncoder's 7) and implements it with destroy().
#include "orbx/IInterface.h"

#include "tavu/atomic.h"

#include <cstdint>

namespace orbx {

template <class Derived, class I, std::int32_t... Numbers>
class TAudioObject_Impl : public I {
public:
    TAudioObject_Impl() = default;
    TAudioObject_Impl(const TAudioObject_Impl&) = delete;
    TAudioObject_Impl& operator=(const TAudioObject_Impl&) = delete;

    std::int32_t AddRef() override { return tavu::atomicAdd(&count_, 1) + 1; }     // slot 0

    std::int32_t Release() override                                                  // slot 1
    {
        std::int32_t left = tavu::atomicAdd(&count_, -1) - 1;
        if (left == 0)
            static_cast<Derived*>(this)->DeletingDestructor(1);
        return left;
    }

    bool QueryInterface(std::int32_t interfaceNumber, void** out) override           // slot 2
    {
        if (interfaceNumber == 0 || ((interfaceNumber == Numbers) || ...)) {
            *out = static_cast<I*>(this);
            AddRef();
            return true;
        }
        *out = nullptr;
        return false;
    }

protected:
    ~TAudioObject_Impl() = default;

    // The body of the destructor slot: destroys the object, and frees it when bit 0 of
    // flags is set.
    void destroy(std::uint32_t flags)
    {
        Derived* self = static_cast<Derived*>(this);
        if (flags & 1)
            delete self;
        else
            self->~Derived();
    }

private:
    std::int32_t count_ = 1;
};

} // namespace orbx
