#pragma once
// The node-source checker: looks every file's and link's source URL up through the project
// family's file-system enumerator and compares size and modification time.
#include "core/CInterface_Impl.h"
#include "orbx/IFilesystemEnumerator.h"
#include "orbx/Ref.h"
#include "orbx/INodeSourceChecker.h"

namespace orbx {

class IManager;

class CNodeSourceChecker_Impl final : public CInterface_Impl<INodeSourceChecker, iid::NodeSourceChecker> {
public:
    // The manager's enumerator (91) is kept; without one every source counts as missing.
    explicit CNodeSourceChecker_Impl(IManager* manager);

    std::uint32_t CheckNode(IDataComponentNode* node, IFolderPopulatorCallback* callback,
                            std::uint32_t flags) override;                                        // slot 3
    void CheckFolder(IDataComponentFolder* folder, IFolderPopulatorCallback* callback,
                     std::uint32_t flags) override;                                              // slot 4
    void DeletingDestructor(std::uint32_t flags) override;                                       // slot 5
    // One file or link.
    virtual std::uint32_t CheckSource(IDataComponentNode* node, IFolderPopulatorCallback* callback,
                                      std::uint32_t flags);                                      // slot 6

private:
    ~CNodeSourceChecker_Impl() override = default;

    Ref<IFilesystemEnumerator> enumerator_;
};

} // namespace orbx
