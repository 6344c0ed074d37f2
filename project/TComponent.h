#pragma once
// A component interface I (number N, derived from IComponent) over the shared component
// state: a plain reference count, and QueryInterface answering 0, 56 and N with I.
#include "orbx/InterfaceNumbers.h"
#include "project/CComponent_Impl.h"

#include <cstdint>

namespace orbx {

template <class I, std::int32_t N>
class TComponent : public I, public CComponent_Impl {
public:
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
        if (interfaceNumber == iid::Main || interfaceNumber == iid::Component || interfaceNumber == N) {
            *out = static_cast<I*>(this);
            AddRef();
            return true;
        }
        *out = nullptr;
        return false;
    }

    IString* GetType() override { return type(); }                          // slot 3
    IInterface* GetProject() override { return project(); }                 // slot 4
    IBLOBProperties* GetProperties() override { return properties(); }      // slot 5

protected:
    TComponent(IManager* manager, IInterface* owner, const wchar_t* typeName)
        : CComponent_Impl(manager, owner, typeName) {}
    ~TComponent() override = default;

private:
    std::int32_t count_ = 1;
};

} // namespace orbx
