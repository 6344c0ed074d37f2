#include "tavu/CFileSystemManager.h"
#include "tavu/CGlobalObjFactory.h"
#include "tavu/win32/CFileSystem.h"

namespace tavu {

void createFileSystemManager(P<IFileSystemManager>& out)
{
    P<CFileSystemManager> manager = P<CFileSystemManager>::adopt(new CFileSystemManager());
    P<IFileSystem> windows = P<IFileSystem>::adopt(new win32::CFileSystem());
    manager->registerFileSystem(windows.get());
    out = manager;
}

P<IFileSystemManager>& getFileSystemManager()
{
    static const char key = 0;
    return CGlobalObjFactory::access<IFileSystemManager>(&key, createFileSystemManager);
}

} // namespace tavu
