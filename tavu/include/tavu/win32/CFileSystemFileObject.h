#pragma once
#include "tavu/CObject.h"
#include "tavu/IFileObject.h"
#include "tavu/IURI.h"
#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

// The file object of a file, folder or drive root named by a "file" URI: a snapshot taken at
// construction and never refreshed on its own. A drive root is named by its volume label and
// letter ("Data (C:)"), with the size and times the volume device reports.
class CFileSystemFileObject : public CObject, public virtual IFileObject {
public:
    // A missing object throws CFileNotFoundError for the URI; a path with wildcard characters
    // in its last name names no single object and throws it too.
    explicit CFileSystemFileObject(const IURI& uri);

    // Sets or clears the hidden and read-only attributes of the object, leaving the others,
    // and returns the attributes written. Windows failures throw.
    static std::uint32_t applyFlags(const IURI& uri, FileObjectFlags flags);
    // Writes the creation time (microseconds since 1900) of the object. Windows failures throw.
    static void applyCreationTime(const IURI& uri, std::int64_t time);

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
    P<IURI> getURI() override;
    // The shell's icon URI, asked once per state.
    P<IURI> getIcon(bool open) override;
    // The description of the file type of the URI's extension, or the empty String.
    String getTypeName() override;

private:
    bool iconFetched_ = false;
    bool openIconFetched_ = false;
    P<IURI> icon_;
    P<IURI> openIcon_;
    void snapshotDriveRoot(const String& path);

    P<IURI> uri_;
    WIN32_FIND_DATAW findData_{};
};

} // namespace tavu::win32
