#pragma once
// What a listener hears of a project's parameters: each change before it is stored, so the
// getters still answer the old value and the new one comes as argument. Hosts and image
// creators implement it; the parameters hold no reference on it.
#include "orbx/IListener.h"

#include <cstdint>

namespace orbx {

class IProjectParams;
class IString;

class IProjectParamsListener : public IListener {
public:
    virtual void OnImageModeChanging(IProjectParams* params, std::int32_t newMode) = 0;      // slot 5
    virtual void OnDiscIdChanging(IProjectParams* params, IString* newValue) = 0;            // slot 6
    virtual void OnDiscTypeNameChanging(IProjectParams* params, IString* newValue) = 0;      // slot 7
    virtual void OnDiscCategoryNameChanging(IProjectParams* params, IString* newValue) = 0;  // slot 8

protected:
    ~IProjectParamsListener() = default;
};

} // namespace orbx
