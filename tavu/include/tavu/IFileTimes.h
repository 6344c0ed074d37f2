#pragma once
// The three time stamps of a file, as signed 64-bit milliseconds since 1900-01-01 00:00 UTC
// or as date-time values.
#include "tavu/IBase.h"

#include <cstdint>

namespace tavu {

class CDateTime;

class IFileTimes : public virtual IBase {
public:
    virtual CDateTime getCreationTime() const = 0;             // slot 0
    virtual CDateTime getLastAccessTime() const = 0;           // slot 1
    virtual CDateTime getLastWriteTime() const = 0;            // slot 2
    virtual std::int64_t getCreationTimeValue() const = 0;     // slot 3
    virtual std::int64_t getLastAccessTimeValue() const = 0;   // slot 4
    virtual std::int64_t getLastWriteTimeValue() const = 0;    // slot 5
};

} // namespace tavu
