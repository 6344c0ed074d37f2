#include "orbx/FilesystemCopyExports.h"

#include "core/ErrorBoundary.h"
#include "image/CFilesystemCopy.h"
#include "core/ProjectManager.h"

using namespace orbx;

IFilesystemCopy* ORBX_CreateFilesystemCopy(IStatusDevice* statusDevice)
{
    IManager* manager = ProjectManager();
    if (!manager)
        return nullptr;
    return guarded<IFilesystemCopy*>(nullptr, [&] { return new CFilesystemCopy(manager, statusDevice); });
}
