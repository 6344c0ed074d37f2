#include "tavu/win32/CShellFolderCursor.h"

#include "tavu/CArray.h"
#include "tavu/CError.h"
#include "tavu/CURITypeNotSupportedError.h"
#include "tavu/ISystem.h"
#include "tavu/win32/CFileSystem.h"
#include "tavu/win32/shellIdURI.h"

#include <vector>

namespace tavu::win32 {

namespace {

constexpr std::int32_t ListCapacity = 10;
constexpr SHCONTF ListedKinds = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;

P<CItemIDList> folderList(const IURI& folder)
{
    if (folder.isScheme(String("file")))
        return CFileSystem::idListFromPath(getSystem()->toWindowsPath(folder, false));
    if (folder.isScheme(String("shellid"))) return uriToItemIDList(folder);
    throw CURITypeNotSupportedError(&folder);
}

} // namespace

CShellFolderCursor::CShellFolderCursor(const IURI& folder)
    : CShellFileObject(P<CShellFolder>(), nullptr), items_(makeArray(__FILE__, __LINE__, ListCapacity)),
      specialFolders_(makeArray(__FILE__, __LINE__, ListCapacity))
{
    for (int csidl : {CSIDL_DRIVES, CSIDL_NETWORK}) specialFolders_->append(CFileSystem::getSpecialFolderURI(csidl).get());
    P<CItemIDList> list = folderList(folder);
    shellFolder_ = P<CShellFolder>::adopt(new CShellFolder(*list));
    enumerator_ = shellFolder_->enumObjects(nullptr, ListedKinds);
}

CShellFolderCursor::~CShellFolderCursor()
{
    if (enumerator_) enumerator_->Release();
}

void CShellFolderCursor::readListing()
{
    const std::int32_t specials = specialFolders_->getCount();
    std::vector<P<CItemIDList>> found(static_cast<std::size_t>(specials));
    std::vector<String> specialTexts;
    for (std::int32_t i = 0; i < specials; ++i) {
        auto* uri = dynamic_cast<IURI*>(specialFolders_->get(i));
        specialTexts.push_back(uri ? uri->toASCIIString() : String());
    }
    nextIndex_ = 0;
    ITEMIDLIST* item = nullptr;
    ULONG fetched = 0;
    while (enumerator_->Next(1, &item, &fetched) == S_OK) {
        P<CItemIDList> child = P<CItemIDList>::adopt(new CItemIDList(item, false));
        String text = itemIDListToURI(*child, true)->toASCIIString();
        bool special = false;
        for (std::int32_t i = 0; i < specials && !special; ++i) {
            if (specialTexts[i].isNull() || !(specialTexts[i] == text)) continue;
            found[i] = child;
            special = true;
        }
        if (!special) items_->append(child.get());
    }
    listed_ = true;
    for (std::int32_t i = specials; i-- > 0;)
        if (found[i]) items_->insert(0, found[i].get());
}

bool CShellFolderCursor::next()
{
    if (!enumerator_) return false;
    if (!listed_) readListing();
    while (nextIndex_ < items_->getCount()) {
        auto* child = dynamic_cast<CItemIDList*>(items_->get(nextIndex_++));
        if (child && assign(shellFolder_, *child)) return true;
    }
    return false;
}

P<IFileObjectCursor> CShellFolderCursor::getFolderCursor()
{
    P<IURI> uri = getURI();
    // Before the first item and past the end of an empty listing the cursor names nothing.
    if (!uri) throw CError(String("The file object is not a folder."), String());
    return P<IFileObjectCursor>::adopt(new CShellFolderCursor(*uri));
}

} // namespace tavu::win32
