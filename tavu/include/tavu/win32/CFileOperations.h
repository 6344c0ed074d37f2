#pragma once
// The changing operations of the Windows file system on "file" URIs (and URIs without a
// scheme, taken as paths): copying one file, deleting files, folders and trees, for good or to
// the recycle bin, and creating folders with their missing parents. The file system object
// hands its slots here; every URI becomes a path through the paths object it was given.
#include "tavu/IPathes.h"
#include "tavu/IURI.h"
#include "tavu/P.h"
#include "tavu/String.h"

#include <cstdint>
#include <string>

namespace tavu {
class ICopyProgressListener;
}

namespace tavu::win32 {

class CFileOperations {
public:
    explicit CFileOperations(P<IPathes> pathes);

    // Copies one file between two "file" URIs. True when the whole file was copied; false when
    // the listener or the cancel flag (non-zero once the owner wants running copies to stop)
    // stopped it. A listened copy writes an overwritten target through a file beside it, so a
    // stop or a failure leaves the old target as it was and no partial file behind. Folder or
    // empty URIs throw CInvalidArgError, other schemes CMethodNotImplementedError, failures
    // CFileError ("tavu.CFileSystem.CopyFileFailed"); a listener's exception passes through.
    bool copyFile(const IURI& source, const IURI& target, bool overwrite, ICopyProgressListener* listener,
                  const std::int32_t* cancelFlag);

    // False for an empty URI, another scheme or a missing item, and, touching nothing, for an
    // empty or relative path (Windows would act on the current drive's root or on the current
    // folder); deleteFolderTree also refuses a drive, share or volume root. Other failures
    // throw CError.
    bool deleteFile(const IURI& file, bool toRecycleBin);
    bool deleteFolder(const IURI& folder, bool toRecycleBin);
    bool deleteFolderTree(const IURI& folder, bool toRecycleBin);

    // True when the folder exists afterwards; false only for a drive root that does not exist.
    // An existing file, or an existing folder with failIfExists, throws CError; so does an empty
    // or relative path (with ERROR_INVALID_NAME), before anything is made.
    bool createFolder(const IURI& folder, bool failIfExists);

    // Hands the item to the shell's recycle bin without asking the user. Only an absolute path
    // without wildcards that is no root is handed on (CInvalidArgError otherwise): the shell
    // would expand "*" and "?", resolve a relative name against the current folder, and take a
    // root with the whole volume below it. Where the shell takes names in the code page, a
    // name the code page cannot carry is refused alike. False when the shell fails and the item
    // is gone; CError when it fails and the item is still there.
    bool shellDeleteUndoable(const IURI& item);

    // Deletes one file, clearing its read-only attribute first and putting it back on failure.
    static bool deleteFileAtPath(const std::wstring& path);
    static bool removeFolderAtPath(const std::wstring& path);
    // Deletes a folder and everything below it. Links inside the tree (junctions, directory
    // and file symbolic links) are removed as links: what they point to lies outside the tree
    // and stays untouched. A tree that is itself a link loses only the link.
    static bool deleteTreeAtPath(const std::wstring& path);

private:
    // Removes a folder link itself, never what it points to.
    static bool removeLinkAtPath(const std::wstring& path);
    std::wstring pathOf(const IURI& uri) const;
    static bool isDeletable(const IURI& uri);

    P<IPathes> pathes_;
};

} // namespace tavu::win32
