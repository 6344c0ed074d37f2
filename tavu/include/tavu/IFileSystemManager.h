#pragma once
// The process-wide file-system manager: an IFileSystem over the file systems registered with
// it, plus queries built on the dispatched operations.
#include "tavu/IFileSystem.h"

namespace tavu {

class IFileTimes;

class IFileSystemManager : public virtual IFileSystem {
public:
    // Registered with a reference; the same file system may be registered twice.
    virtual void registerFileSystem(IFileSystem* fileSystem) = 0;                        // slot 0
    // Removes the first entry of that object; one that is not registered is ignored.
    virtual void unregisterFileSystem(IFileSystem* fileSystem) = 0;                      // slot 1
    // Throws CFileNotFoundError for an empty or folder URI and when no file is found.
    virtual std::uint64_t getFileSize(const IURI& uri) = 0;                              // slot 2
    virtual P<IFileTimes> getFileTimes(const IURI& uri) = 0;                             // slot 3
    virtual bool fileExists(const IURI& uri) = 0;                                        // slot 4
    virtual bool folderExists(const IURI& uri) = 0;                                      // slot 5
    virtual void moveFile(const IURI& src, const IURI& dest, bool overwrite,
                          ICopyProgressListener* progress) = 0;                          // slot 6
    virtual void moveFile(const IURI& src, const IURI& dest, bool overwrite) = 0;        // slot 7
    virtual void moveFolder(const IURI& src, const IURI& dest, bool overwrite) = 0;      // slot 8
};

// Hands the first reference of a new manager, with the Windows file system registered, to
// `out`.
void createFileSystemManager(P<IFileSystemManager>& out);

// The registry's manager, made on first use. The returned pointer is the registry's own.
P<IFileSystemManager>& getFileSystemManager();

} // namespace tavu
