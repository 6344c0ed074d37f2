#pragma once
// A creator's provider for a host that holds orbx.dll: a filter of the library's own builder
// that allows everything, so that the writer's chain holds the library's general and drive
// rules (the transfer buffer's size among them) and the host's options pass through it.
#include "tests/core/OrbxDll.h"

#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "options/COptionsFilterProvider_Impl.h"
#include "orbx/IBuildOptionsFilter.h"

namespace orbxtest {

class DllPermissiveProvider final : public orbx::COptionsFilterProvider_Impl {
public:
    explicit DllPermissiveProvider(const OrbxDll& dll) : dll_(dll) {}
    orbx::IOptionsFilter* GetOptionsFilter() override
    {
        void* made = nullptr;
        if (!dll_.call<bool>("ORBX_Project_CreateBuildOptionsFilter", orbx::iid::BuildOptionsFilter, &made))
            return nullptr;
        auto builder = orbx::Ref<orbx::IBuildOptionsFilter>::adopt(static_cast<orbx::IBuildOptionsFilter*>(made));
        builder->Begin();
        builder->Finish();
        return builder->GetFilter();
    }

private:
    const OrbxDll& dll_;
};

} // namespace orbxtest
