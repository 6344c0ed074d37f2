#pragma once
// A creator's option-filter providers, one per (drive, disc type) pair that a host asked
// about, all told the creator's current build parameters. A member of every creator; no
// lock, the creator is used from one thread at a time.
#include "image/BuildParameters.h"

#include <cstdint>
#include <map>
#include <utility>

namespace orbx {

class CDiscImageCreatorOptionsFilterProvider;
class ICDWriter;
class IOptionsFilterProviderAndListener;

class CCreatorFilterProviderCache {
public:
    CCreatorFilterProviderCache() = default;
    CCreatorFilterProviderCache(const CCreatorFilterProviderCache&) = delete;
    CCreatorFilterProviderCache& operator=(const CCreatorFilterProviderCache&) = delete;
    ~CCreatorFilterProviderCache();

    // The pair's provider with a reference for the caller, made on first request; null
    // while the cache is disabled or when no provider can be made.
    IOptionsFilterProviderAndListener* GetProvider(ICDWriter* drive, std::int32_t discType);
    // A disabled cache hands out nothing but keeps its providers.
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsEnabled() const { return enabled_; }
    // The last parameters given, null before the first.
    const BuildParameters* GetParameters() const { return parametersSet_ ? &parameters_ : nullptr; }
    // Stored, and handed to every cached provider in the map's order.
    void SetParameters(const BuildParameters& parameters);

private:
    using Key = std::pair<ICDWriter*, std::int32_t>;

    std::map<Key, CDiscImageCreatorOptionsFilterProvider*> providers_;  // one reference each
    bool enabled_ = true;
    bool parametersSet_ = false;
    BuildParameters parameters_;
};

} // namespace orbx
