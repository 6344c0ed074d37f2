#pragma once
#include "tavu/CObject.h"
#include "tavu/IFileObject.h"
#include "tavu/P.h"
#include "tavu/win32/CItemIDList.h"
#include "tavu/win32/CShellFolder.h"

#include <cstdint>

namespace tavu::win32 {

// One child of a shell folder as a file object. Items in the file system report their "file"
// URI and read and change their times and flags there; virtual items report their "shellid"
// URI and are read-only (CReadOnlyError naming that URI). Icons are asked of the folder once
// per state and kept.
class CShellFileObject : public CObject, public virtual IFileObject {
public:
    // With a folder the object is pointed at the child at once.
    CShellFileObject(P<CShellFolder> folder, const CItemIDList* child);

    // False when the folder reports no attribute at all for the child.
    bool assign(P<CShellFolder> folder, const CItemIDList& child);

    std::uint32_t getType() override { return type_; }
    bool isFile() override { return type_ == 0; }
    bool isFolder() override { return type_ == 1; }
    bool isBrowsable() override { return browsable_; }
    bool isContainer() override { return fileSystemAncestor_; }
    String getName() override { return name_; }
    std::int64_t getSize() override;
    std::int64_t getLastAccessTime() override;
    std::int64_t getLastWriteTime() override;
    std::int64_t getCreationTime() override;
    void setCreationTime(std::int64_t time) override;
    FileObjectFlags getFlags() override { return static_cast<FileObjectFlags>(flags_); }
    void setFlags(FileObjectFlags flags) override;
    P<IURI> getURI() override { return uri_; }
    P<IURI> getIcon(bool open) override;
    String getTypeName() override;

private:
    void loadFileData();
    [[noreturn]] void refuseChange();

    P<CShellFolder> folder_;
    std::uint32_t type_ = static_cast<std::uint32_t>(-1);
    P<CItemIDList> absoluteList_;
    P<CItemIDList> childList_;
    P<IURI> shellURI_;
    P<IURI> fileURI_;
    P<IURI> uri_;
    String name_;
    std::uint32_t flags_ = 0;
    bool browsable_ = false;
    bool fileSystemAncestor_ = false;
    std::int64_t size_ = -1;
    std::int64_t lastAccessTime_ = -1;
    std::int64_t lastWriteTime_ = -1;
    std::int64_t creationTime_ = -1;
    bool fileDataLoaded_ = false;
    bool openIconLoaded_ = false;
    bool iconLoaded_ = false;
    P<IURI> openIcon_;
    P<IURI> icon_;
};

} // namespace tavu::win32
