#pragma once
// The implementation of IInterface that nearly every single-interface class builds on: a
// plain reference count, so an object is used by one thread at a time.
#include "orbx/IInterface.h"
#include "orbx/InterfaceNumbers.h"

#include <cstdint>

namespace orbx {

// I is the implemented interface and N its number. B names the base through which the
// object's IInterface is reached when I has several bases.
template <class I, std::int32_t N, class B = IInterface>
class CInterface_Impl : public I {
public:
    CInterface_Impl() = default;
    CInterface_Impl(const CInterface_Impl&) = delete;
    CInterface_Impl& operator=(const CInterface_Impl&) = delete;

    std::int32_t AddRef() override { return ++count_; }                    // slot 0

    std::int32_t Release() override                                         // slot 1
    {
        if (--count_ > 0)
            return count_;
        delete this;
        return 0;
    }

    bool QueryInterface(std::int32_t interfaceNumber, void** out) override  // slot 2
    {
        if (interfaceNumber == iid::Main || interfaceNumber == N) {
            *out = static_cast<I*>(this);
            static_cast<B*>(this)->AddRef();
            return true;
        }
        *out = nullptr;
        return false;
    }

protected:
    // Not part of any orbx layout: it follows the interface's own slots.
    virtual ~CInterface_Impl() = default;

private:
    std::int32_t count_ = 1;
};

} // namespace orbx
