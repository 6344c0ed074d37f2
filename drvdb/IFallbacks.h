#pragma once
// The database's numeric fallback rules: for (disc type, property id, value) another value.
#include <cstdint>

namespace drvdb {

class IFallbacks {
public:
    virtual ~IFallbacks() = default;
    virtual void release() = 0;
    // The first rule, in source order, for this id, this disc type (an empty one when null) and
    // exactly this value.
    virtual bool lookup(const char* discType, const char* id, double value, double* fallback) = 0;
};

} // namespace drvdb
