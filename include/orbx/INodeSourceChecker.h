#pragma once
// Compares the files and links of a data tree with their sources: missing, unchanged or
// changed, and on request removes nodes whose source is gone or updates changed ones.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IDataComponentFolder;
class IDataComponentNode;
class IFolderPopulatorCallback;

enum CheckFlags : std::uint32_t {
    CheckRemoveMissing = 0x01,  // a node whose source is missing leaves its folder
    CheckUpdateChanged = 0x04,  // a node whose source changed takes its times and size
};

// Result bits of one node.
enum CheckResult : std::uint32_t {
    SourceRemoved = 0x02,
    SourceChanged = 0x04,
    SourceUnchanged = 0x08,
    SourceMissing = 0x10,
    SourceUpdated = 0x20,
};

class INodeSourceChecker : public IInterface {
public:
    // A folder answers SourceUnchanged without a check.
    virtual std::uint32_t CheckNode(IDataComponentNode* node, IFolderPopulatorCallback* callback,
                                    std::uint32_t flags) = 0;                                     // slot 3
    // Every file and link below the folder; a folder's own entries before its sub-folders.
    virtual void CheckFolder(IDataComponentFolder* folder, IFolderPopulatorCallback* callback,
                             std::uint32_t flags) = 0;                                           // slot 4
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                                    // slot 5

protected:
    ~INodeSourceChecker() = default;
};

} // namespace orbx
