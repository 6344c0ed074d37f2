#include "tavu/win32/CShellFileObject.h"

#include "tavu/CReadOnlyError.h"
#include "tavu/ISystem.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CFileSystemFileObject.h"
#include "tavu/win32/shellIdURI.h"

namespace tavu::win32 {

namespace {

constexpr SFGAOF AskedAttributes = SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_BROWSABLE |
                                   SFGAO_HIDDEN | SFGAO_READONLY;

bool endsWithSeparator(const String& path)
{
    String w = toWChar(path);
    std::int32_t n = w.length();
    return n > 0 && (wideText(w)[n - 1] == L'\\' || wideText(w)[n - 1] == L'/');
}

} // namespace

CShellFileObject::CShellFileObject(P<CShellFolder> folder, const CItemIDList* child) : name_(String(""))
{
    if (folder && child) assign(folder, *child);
}

bool CShellFileObject::assign(P<CShellFolder> folder, const CItemIDList& child)
{
    folder_ = folder;
    SFGAOF attributes = folder_->getAttributesOf(child, AskedAttributes);
    // An item the shell opens in place, such as an archive, counts as a file.
    const bool isFolder = (attributes & SFGAO_FOLDER) && !(attributes & SFGAO_BROWSABLE);
    type_ = isFolder ? 1 : 0;
    browsable_ = isFolder;
    fileSystemAncestor_ = isFolder && (attributes & SFGAO_FILESYSANCESTOR);
    flags_ = ((attributes & SFGAO_HIDDEN) ? 1u : 0u) | ((attributes & SFGAO_READONLY) ? 2u : 0u);
    name_ = folder_->getDisplayNameOf(child, SHGDN_INFOLDER);
    String path;
    if (attributes & SFGAO_FILESYSTEM) {
        path = folder_->getDisplayNameOf(child, SHGDN_FORPARSING);
        if (isFolder && !endsWithSeparator(path)) path = path + L"\\";
    }
    childList_ = cloneItemIDList(child);
    absoluteList_ = cloneItemIDList(folder_->getList());
    absoluteList_->append(child);
    shellURI_ = itemIDListToURI(*absoluteList_, isFolder);
    if (!path.isNull()) {
        fileURI_ = getSystem()->toURI(path);
        uri_ = fileURI_;
    } else {
        fileURI_.reset();
        uri_ = shellURI_;
    }
    fileDataLoaded_ = openIconLoaded_ = iconLoaded_ = false;
    return attributes != 0;
}

void CShellFileObject::loadFileData()
{
    if (fileDataLoaded_) return;
    if (!fileURI_) {
        size_ = lastAccessTime_ = lastWriteTime_ = creationTime_ = -1;
    } else {
        P<CFileSystemFileObject> file = P<CFileSystemFileObject>::adopt(new CFileSystemFileObject(*fileURI_));
        size_ = file->getSize();
        lastAccessTime_ = file->getLastAccessTime();
        lastWriteTime_ = file->getLastWriteTime();
        creationTime_ = file->getCreationTime();
    }
    fileDataLoaded_ = true;
}

std::int64_t CShellFileObject::getSize()
{
    loadFileData();
    return size_;
}

std::int64_t CShellFileObject::getLastAccessTime()
{
    loadFileData();
    return lastAccessTime_;
}

std::int64_t CShellFileObject::getLastWriteTime()
{
    loadFileData();
    return lastWriteTime_;
}

std::int64_t CShellFileObject::getCreationTime()
{
    loadFileData();
    return creationTime_;
}

void CShellFileObject::refuseChange()
{
    throw CReadOnlyError(uri_ ? uri_->toString() : String(""));
}

void CShellFileObject::setCreationTime(std::int64_t time)
{
    if (!fileURI_) refuseChange();
    CFileSystemFileObject::applyCreationTime(*fileURI_, time);
    if (fileDataLoaded_) creationTime_ = time;
}

void CShellFileObject::setFlags(FileObjectFlags flags)
{
    if (!fileURI_) refuseChange();
    CFileSystemFileObject::applyFlags(*fileURI_, flags);
    // Only hidden and read-only are flags; other bits read as 0, as the file's attributes do.
    constexpr auto known = static_cast<std::uint32_t>(FileObjectFlags::hidden | FileObjectFlags::readOnly);
    flags_ = static_cast<std::uint32_t>(flags) & known;
}

P<IURI> CShellFileObject::getIcon(bool open)
{
    if (!folder_ || !childList_) return P<IURI>();
    bool& loaded = open ? openIconLoaded_ : iconLoaded_;
    P<IURI>& icon = open ? openIcon_ : icon_;
    if (!loaded) {
        icon = folder_->getIcon(*childList_, open);
        loaded = true;
    }
    return icon;
}

String CShellFileObject::getTypeName()
{
    if (!folder_ || !childList_) return String("");
    return folder_->getTypeName(*childList_);
}

} // namespace tavu::win32
