#pragma once
#include "tavu/CObject.h"
#include "tavu/CURI.h"
#include "tavu/IFileObjectCursor.h"
#include "tavu/win32/FindHandle.h"
#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

// The entries of a folder of the local file system, through FindFirstFileW and FindNextFileW,
// in the order the system gives them; the folders "." and ".." are skipped. A folder that
// cannot be searched gives an empty listing, not an error.
class CFileSystemFolderCursor : public CObject, public virtual IFileObjectCursor {
public:
    // `folder` is a "file" URI of a folder; `pattern` a wildcard pattern such as *.txt, the
    // empty pattern selecting every entry.
    CFileSystemFolderCursor(const IURI& folder, const String& pattern);

    bool next() override;
    P<IFileObjectCursor> getFolderCursor() override;

    std::uint32_t getType() override;
    bool isFile() override;
    bool isFolder() override;
    bool isBrowsable() override;
    bool isContainer() override;
    String getName() override;
    std::int64_t getSize() override;
    std::int64_t getLastAccessTime() override;
    std::int64_t getLastWriteTime() override;
    std::int64_t getCreationTime() override;
    void setCreationTime(std::int64_t time) override;
    FileObjectFlags getFlags() override;
    void setFlags(FileObjectFlags flags) override;
    // The entry's name (with "/" for a folder) resolved against the folder; new on each call.
    P<IURI> getURI() override;
    // The shell's icon URI, asked once per state.
    P<IURI> getIcon(bool open) override;
    // Always empty.
    String getTypeName() override;

private:
    bool iconFetched_ = false;
    bool openIconFetched_ = false;
    P<IURI> icon_;
    P<IURI> openIcon_;
    // Moves on while the search stands on "." or ".."; ends the search when nothing is left.
    void skipDotEntries();
    bool moveNext();

    CURI folderURI_;
    WIN32_FIND_DATAW findData_{};
    FindHandle handle_;
    bool first_ = true;
};

// A cursor over every entry of the folder.
P<IFileObjectCursor> createFolderCursor(const IURI& folder);

} // namespace tavu::win32
