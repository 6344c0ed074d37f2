/*
 * Makes option-filter providers on demand and hands each caller its own reference while the map
 * keeps one. Stored parameters reach a provider by two routes: SetParameters updates the ones
 * already cached, and GetProvider passes them to one made later.
 */
#include "image/CCreatorFilterProviderCache.h"

#include "image/CDiscImageCreatorOptionsFilterProvider.h"

#include <new>

namespace orbx {

CCreatorFilterProviderCache::~CCreatorFilterProviderCache()
{
    for (auto& [key, provider] : providers_)
        provider->Release();
}

IOptionsFilterProviderAndListener* CCreatorFilterProviderCache::GetProvider(ICDWriter* drive,
                                                                            std::int32_t discType)
{
    if (!enabled_)
        return nullptr;
    const Key key{drive, discType};
    auto found = providers_.find(key);
    if (found == providers_.end()) {
        auto* provider = new (std::nothrow) CDiscImageCreatorOptionsFilterProvider(drive, discType);
        if (!provider)
            return nullptr;
        // When emplace throws, the map has not taken the pointer, so its only reference is given
        // back here; otherwise the provider would leak.
        try {
            found = providers_.emplace(key, provider).first;
        } catch (const std::bad_alloc&) {
            provider->Release();
            return nullptr;
        }
        if (parametersSet_)
            provider->SetParameters(parameters_);
    }
    found->second->AddRef();
    return found->second;
}

void CCreatorFilterProviderCache::SetParameters(const BuildParameters& parameters)
{
    parameters_ = parameters;
    parametersSet_ = true;
    for (auto& [key, provider] : providers_)
        provider->SetParameters(parameters_);
}

} // namespace orbx
