#pragma once
// Stands between the folder populator and the host's callback during a file-system copy:
// passes every call on and watches the objects go by, to find the size of the file whose
// data start at the boot image.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IFolderPopulatorCallback.h"

#include <cstdint>

namespace orbx {

class CFilesystemCopyNodeProcessor : public CInterface_Impl<IFolderPopulatorCallback, iid::FolderPopulatorCallback> {
public:
    // bootImageLocation: the block of the boot image, -1 without one. inner may be null.
    CFilesystemCopyNodeProcessor(std::int64_t bootImageLocation, IFolderPopulatorCallback* inner)
        : inner_(inner), bootImageLocation_(bootImageLocation)
    {
    }

    void OnBegin() override;                                                         // slot 3
    void OnEnterFolder(IDataComponentFolder* folder) override;                       // slot 4
    void OnObjectDone(IDataComponentNode* node, IFilesystemObject* object, IFilesystemObject* existing,
                      std::uint32_t result) override;                                // slot 5
    bool ShouldReplace(IInterface* subject, IFilesystemObject* existing) override;   // slot 6
    bool IsCancelled() override;                                                     // slot 7
    void OnEnd() override;                                                           // slot 8
    void DeletingDestructor(std::uint32_t flags) override;                           // slot 9

    // The largest size of a file whose data start at the boot image; -1 when none was seen.
    std::int64_t bootFileSize() const { return bootFileSize_; }

protected:
    ~CFilesystemCopyNodeProcessor() override = default;
    virtual void observe(IFilesystemObject* object);

private:
    Ref<IFolderPopulatorCallback> inner_;
    std::int64_t bootImageLocation_;
    std::int64_t bootFileSize_ = -1;
};

} // namespace orbx
