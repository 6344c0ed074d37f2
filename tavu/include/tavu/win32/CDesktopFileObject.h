#pragma once
#include "tavu/CObject.h"
#include "tavu/IFileObject.h"
#include "tavu/P.h"
#include "tavu/win32/CItemIDList.h"

namespace tavu::win32 {

// The root of the shell namespace, "shellid:/": a read-only folder without sizes or times.
class CDesktopFileObject : public CObject, public virtual IFileObject {
public:
    // Throws CError "Error obtaining information about the shell's root item." when the shell
    // tells nothing about the desktop.
    CDesktopFileObject();

    std::uint32_t getType() override { return 1; }
    bool isFile() override { return false; }
    bool isFolder() override { return true; }
    bool isBrowsable() override { return hasSubFolders_; }
    bool isContainer() override { return fileSystemAncestor_; }
    String getName() override { return name_; }
    std::int64_t getSize() override { return -1; }
    std::int64_t getLastAccessTime() override { return -1; }
    std::int64_t getLastWriteTime() override { return -1; }
    std::int64_t getCreationTime() override { return -1; }
    void setCreationTime(std::int64_t time) override;
    FileObjectFlags getFlags() override { return FileObjectFlags::none; }
    void setFlags(FileObjectFlags flags) override;
    P<IURI> getURI() override { return uri_; }
    P<IURI> getIcon(bool open) override;
    String getTypeName() override { return String(""); }

private:
    P<CItemIDList> list_;
    String name_;
    P<IURI> uri_;
    bool hasSubFolders_ = false;
    bool fileSystemAncestor_ = false;
};

} // namespace tavu::win32
