#pragma once
// A node of a volume's tree: a directory or a file, with its name and three dates. Dates are
// indexed 0 (carried by the directory records), 1 (the descriptors' root record, UDF
// attribute time) and 2 (kept for the caller).
#include "orbx/IInterface.h"
#include "orbx/ZonedTime.h"

#include <cstdint>

namespace orbx {

class IDirectory;
class IString;

class INode : public IInterface {
public:
    // The parent directory with a reference; the root answers itself, a standalone file null.
    virtual IDirectory* GetParent() = 0;                                     // slot 3
    // Whether the dates are fixed against SetTime.
    virtual bool IsLocked() = 0;                                             // slot 4
    virtual void SetLocked(bool locked) = 0;                                 // slot 5
    // With a reference; an empty name when none was set.
    virtual IString* GetName() = 0;                                          // slot 6
    virtual std::uint64_t GetSize() = 0;                                     // slot 7
    virtual std::uint64_t GetLength() = 0;                                   // slot 8
    // index 0 to 2; another index leaves out unchanged.
    virtual void GetTime(ZonedTime* out, std::int32_t index) = 0;            // slot 9
    virtual std::uint32_t GetExtraFlags() = 0;                               // slot 10
    virtual bool SetName(IString* name) = 0;                                 // slot 11
    // False while the dates are locked or for an index outside 0 to 2.
    virtual bool SetTime(std::int32_t index, const ZonedTime* time) = 0;     // slot 12

protected:
    ~INode() = default;
};

} // namespace orbx
