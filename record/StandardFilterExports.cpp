/*
 * Offers two C entry points for a creator and a disc: one builds a filter through a short-lived
 * provider, the other tells how the disc can be overwritten.
 */
#include "orbx/StandardFilterExports.h"

#include "orbx/Ref.h"
#include "disc/DiscOverwriteClass.h"
#include "orbx/ICDR.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IOptionsFilter.h"
#include "record/CInternalOptionsFilterProvider.h"

#include <new>

using namespace orbx;

namespace {

enum class OverwriteCaps : std::int32_t {
    None = 0,
    EraseFirst = 1,
    InPlace = 2,
};

} // namespace

extern "C" {

bool ORBX_Project_CreateStandardOptionsFilter(IDiscImageCreator* creator, ICDR* disc, std::int32_t iid, void** out)
{
    if (!creator || !disc || !out)
        return false;
    auto* made = new (std::nothrow) CInternalOptionsFilterProvider;
    if (!made)
        return false;
    Ref<CInternalOptionsFilterProvider> provider = Ref<CInternalOptionsFilterProvider>::adopt(made);
    // The target has to be set before the filter is asked for, since a provider without one
    // answers null. The provider's reference is dropped on return.
    provider->SetTarget(creator, disc);
    Ref<IOptionsFilter> filter = Ref<IOptionsFilter>::adopt(provider->GetOptionsFilter());
    return filter && filter->QueryInterface(iid, out);
}

std::int32_t ORBX_Project_GetOverwriteCaps(IDiscImageCreator* creator, ICDR* disc)
{
    if (!creator || !disc)
        return static_cast<std::int32_t>(OverwriteCaps::None);
    // Tested first, so a disc that needs an erase answers 1 even if its class is InPlace.
    if (creator->NeedsErase(disc))
        return static_cast<std::int32_t>(OverwriteCaps::EraseFirst);
    if (GetDiscOverwriteClass(disc) == OverwriteClass::InPlace)
        return static_cast<std::int32_t>(OverwriteCaps::InPlace);
    return static_cast<std::int32_t>(OverwriteCaps::None);
}

} // extern "C"
