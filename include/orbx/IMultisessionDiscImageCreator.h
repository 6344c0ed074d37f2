#pragma once
// A creator that continues a disc (interface 78; every implementing object answers 170
// with the same pointer): where the new session starts, the room it has, whether the disc
// is overwritten instead, and the host's own rules for sources and targets.
#include "orbx/IDataDiscImageCreator.h"
#include "orbx/ISourceDiscImageCreator.h"

namespace orbx {

class IMultisessionDiscImageCreator : public ISourceDiscImageCreator {
public:
    virtual std::int64_t GetSessionStartInBytes() = 0;                       // slot 23
    // -1 without a source.
    virtual std::int64_t GetFreeSpaceInBytes() = 0;                          // slot 24
    virtual std::int64_t GetFreeSpaceFor(std::int32_t extraFiles, std::int32_t extraFolders) = 0;  // slot 25
    // -1 without a project or for a negative count.
    virtual std::int64_t EstimateGrowth(std::int32_t extraFiles, std::int32_t extraFolders) = 0;  // slot 26
    virtual void SetOverwrite(bool overwrite) = 0;                           // slot 27
    virtual bool GetOverwrite() = 0;                                         // slot 28
    // primary: the source rules, else the target rules.
    virtual void ClearAcceptableDiscTypes(bool primary) = 0;                 // slot 29
    // Names null for any; states -1 any, 0 false, 1 true; minimum -1 none.
    virtual void AddAcceptableDiscType(bool primary, const char* typeName, const char* categoryName,
                                       std::int32_t blank, std::int32_t writable, std::int32_t erasable,
                                       std::int64_t minimumBlocks) = 0;      // slot 30

protected:
    ~IMultisessionDiscImageCreator() = default;
};

// Interface 170: the multisession operations, then (through its second table) the data-disc
// creator's.
class IMultisessionDataDiscImageCreator : public IMultisessionDiscImageCreator, public IDataDiscImageCreator {
protected:
    ~IMultisessionDataDiscImageCreator() = default;
};

} // namespace orbx
