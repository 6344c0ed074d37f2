#pragma once
// The caller's view of a folder population (and of a node-source check, which calls the same
// operations): it hears every folder and object, decides clashes and may cancel.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IDataComponentFolder;
class IDataComponentNode;
class IFilesystemObject;

class IFolderPopulatorCallback : public IInterface {
public:
    virtual void OnBegin() = 0;                                                      // slot 3
    virtual void OnEnterFolder(IDataComponentFolder* folder) = 0;                    // slot 4
    // node: the new, merged or kept node, or null; existing: the object made from the
    // clashing node (the checker: the node's snapshot), or null.
    virtual void OnObjectDone(IDataComponentNode* node, IFilesystemObject* object,
                              IFilesystemObject* existing, std::uint32_t result) = 0;  // slot 5
    // subject is the object being added (an IFilesystemObject) for the populator and the
    // node whose source is missing (an IDataComponentNode) for the checker. True replaces
    // (the checker: removes).
    virtual bool ShouldReplace(IInterface* subject, IFilesystemObject* existing) = 0;  // slot 6
    virtual bool IsCancelled() = 0;                                                  // slot 7
    virtual void OnEnd() = 0;                                                        // slot 8
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                        // slot 9

protected:
    ~IFolderPopulatorCallback() = default;
};

} // namespace orbx
