#pragma once
// What both filter descriptions share: a plain count starting at 1 (a description belongs to
// one thread at a time, like its project), the factory that made it and that factory's type
// id, both referenced, and a query answering 0, 52, 68 and the kind's own number with the
// same pointer. Derived is the final class; its destructor slot (9) ends in destroy().
#include "orbx/IInterface.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/IFactory.h"

#include <cstdint>

namespace orbx {

template <class Derived, class I, std::int32_t Number>
class TFilterDesc_Impl : public I {
public:
    TFilterDesc_Impl(const TFilterDesc_Impl&) = delete;
    TFilterDesc_Impl& operator=(const TFilterDesc_Impl&) = delete;

    std::int32_t AddRef() override { return ++count_; }                     // slot 0

    std::int32_t Release() override                                          // slot 1
    {
        if (--count_ > 0)
            return count_;
        static_cast<Derived*>(this)->DeletingDestructor(static_cast<std::uint32_t>(DestroyFlags::Free));
        return 0;
    }

    bool QueryInterface(std::int32_t interfaceNumber, void** out) override   // slot 2
    {
        if (interfaceNumber == iid::Main || interfaceNumber == iid::FactoryOutput ||
            interfaceNumber == iid::FilterDesc || interfaceNumber == Number) {
            *out = static_cast<I*>(this);
            AddRef();
            return true;
        }
        *out = nullptr;
        return false;
    }

    IFactory* GetFactory() override                                          // slot 3
    {
        return Ref<IFactory>(factory_.get()).detach();
    }

    IString* GetTypeId() override                                            // slot 4
    {
        return Ref<IString>(typeId_.get()).detach();
    }

protected:
    // Both referenced; either may be null.
    TFilterDesc_Impl(IFactory* factory, IString* typeId) : factory_(factory), typeId_(typeId) {}
    ~TFilterDesc_Impl() = default;

    void destroy(std::uint32_t flags)
    {
        Derived* self = static_cast<Derived*>(this);
        if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
            delete self;
        else
            self->~Derived();
    }

private:
    std::int32_t count_ = 1;
    Ref<IFactory> factory_;
    Ref<IString> typeId_;
};

} // namespace orbx
