#pragma once
// The file-system copy: reads a data disc's UDF, Joliet and ISO 9660 file systems under
// "embobj:<disc>#fs@<offset>:/<system>/" locators and fills a data project from them through
// the folder populator. The first file system that is found gives the tree and the label;
// the later ones are walked only to learn what the first did not tell.
#include "core/CInterface_Impl.h"
#include "orbx/IFilesystemEnumerator.h"
#include "orbx/IStatusDevice.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/IFilesystemCopy.h"
#include "orbx/IDataComponent.h"
#include "orbx/IElToritoComponent.h"
#include "orbx/IFolderPopulatorCallback.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbx {

class IManager;

class CFilesystemCopy final : public CInterface_Impl<IFilesystemCopy, iid::FilesystemCopy> {
public:
    // A null status device means the library's default one.
    CFilesystemCopy(IManager* manager, IStatusDevice* statusDevice);

    bool CheckSource(ICDRom* disc) override;                                 // slot 3
    bool SetSource(ICDR* disc) override;                                     // slot 4
    bool SetProject(IProject* project) override;                             // slot 5
    bool SetCallback(IFolderPopulatorCallback* callback) override;           // slot 6
    bool Copy(std::uint32_t flags) override;                                 // slot 7
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 8

private:
    enum class System { Udf, Joliet, Iso9660 };
    // What the steps of one Copy share.
    struct Run {
        std::string baseUri;
        std::int64_t bootLocation = -1;
        std::int64_t bootSize = -1;
        std::int32_t udfRevision = -1;
        bool treeDone = false;
        bool labelDone = false;
        std::vector<std::string> names;
    };

    ~CFilesystemCopy() override = default;
    bool copy(std::uint32_t flags);
    bool runStep(System system, Run& run);
    void report(std::int32_t origin, std::int32_t id);
    Ref<IString> text(const std::string& s) const;

    IManager* manager_;
    Ref<IStatusDevice> statusDevice_;
    Ref<ICDR> source_;
    Ref<IDataComponent> dataComponent_;
    Ref<IElToritoComponent> elToritoComponent_;
    Ref<IFolderPopulatorCallback> callback_;
    // The manager's enumerators do not read file systems inside containers; the copy keeps
    // the one that does.
    Ref<IFilesystemEnumerator> enumerator_;
};

// UDF names by revision; a revision without a name of its own is read as 1.02.
const char* UdfRevisionName(std::int32_t revision);

} // namespace orbx
