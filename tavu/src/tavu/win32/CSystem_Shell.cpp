// The shell-namespace slots of the system object: item-id lists in shell memory, binding
// them to folders, links, paths and the recycle bin. Failures of the shell answer null, the
// null string or false; the caller's list is never changed.
#include "tavu/win32/CSystem.h"

#include "tavu/IPathes.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CItemIDList.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>
#include <memory>

namespace tavu::win32 {

namespace {

constexpr std::uint32_t TerminatorSize = 2;
// The most a path from SHGetPathFromIDListW takes, with room for a closing separator.
constexpr std::size_t PathUnits = 521;
const CLSID RecycleBinClass = {0x645FF040, 0x5081, 0x101B, {0x9F, 0x08, 0x00, 0xAA, 0x00, 0x2F, 0x95, 0x4E}};

std::uint16_t firstSize(const ITEMIDLIST* list)
{
    std::uint16_t size = 0;
    if (list) std::memcpy(&size, list, sizeof size);
    return size;
}

template <class T> struct ComRelease {
    void operator()(T* p) const { p->Release(); }
};
template <class T> using ComPtr = std::unique_ptr<T, ComRelease<T>>;

} // namespace

void* CSystem::allocateShellMemory(std::uint32_t size)
{
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator) return nullptr;
    void* block = allocator->Alloc(size);
    allocator->Release();
    return block;
}

void CSystem::freeShellMemory(void* memory)
{
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator) return;
    allocator->Free(memory);
    allocator->Release();
}

ITEMIDLIST* CSystem::copyToShellMemory(const void* items, std::uint32_t size)
{
    auto* block = static_cast<std::uint8_t*>(allocateShellMemory(size + TerminatorSize + 1));
    if (!block) return nullptr;
    if (size) std::memcpy(block, items, size);
    std::memset(block + size, 0, TerminatorSize);
    return reinterpret_cast<ITEMIDLIST*>(block);
}

ITEMIDLIST* CSystem::cloneIDList(const ITEMIDLIST* list)
{
    std::uint32_t size = getItemIDListSize(list);
    return copyToShellMemory(list, size == 0 ? 0 : size - TerminatorSize);
}

ITEMIDLIST* CSystem::splitIDList(const ITEMIDLIST* list, ITEMIDLIST** lastItem)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(list);
    std::uint32_t parentSize = 0;
    std::uint32_t lastSize = 0;
    if (firstSize(list) != 0) {
        const SHITEMID* item = &list->mkid;
        while (const SHITEMID* next = nextItemID(item)) item = next;
        parentSize = static_cast<std::uint32_t>(reinterpret_cast<const std::uint8_t*>(item) - bytes);
        lastSize = item->cb;
    }
    ITEMIDLIST* parent = copyToShellMemory(bytes, parentSize);
    if (lastItem) *lastItem = copyToShellMemory(bytes + parentSize, lastSize);
    return parent;
}

IShellFolder* CSystem::getDesktopShellFolder()
{
    IShellFolder* desktop = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop))) return nullptr;
    return desktop;
}

void* CSystem::bindToFolder(const ITEMIDLIST* list, const IID& iid)
{
    ComPtr<IShellFolder> desktop(getDesktopShellFolder());
    if (!desktop) return nullptr;
    void* answer = nullptr;
    HRESULT result = firstSize(list) == 0 ? desktop->QueryInterface(iid, &answer)
                                          : desktop->BindToObject(list, nullptr, iid, &answer);
    return SUCCEEDED(result) ? answer : nullptr;
}

void* CSystem::bindToParentFolder(const ITEMIDLIST* list, const IID& iid, const ITEMIDLIST** lastItem)
{
    if (lastItem) *lastItem = nullptr;
    ITEMIDLIST* last = nullptr;
    ITEMIDLIST* parent = splitIDList(list, lastItem ? &last : nullptr);
    if (lastItem) *lastItem = last;
    void* answer = nullptr;
    if (parent) {
        answer = bindToFolder(parent, iid);
        freeShellMemory(parent);
    }
    if (!answer && lastItem && *lastItem) {
        freeShellMemory(const_cast<ITEMIDLIST*>(*lastItem));
        *lastItem = nullptr;
    }
    return answer;
}

void* CSystem::getUIObject(const ITEMIDLIST* list, const IID& iid, HWND owner)
{
    const ITEMIDLIST* last = nullptr;
    ComPtr<IShellFolder> folder(static_cast<IShellFolder*>(bindToParentFolder(list, IID_IShellFolder, &last)));
    if (!folder) return nullptr;
    void* answer = nullptr;
    HRESULT result = folder->GetUIObjectOf(owner, 1, &last, iid, nullptr, &answer);
    freeShellMemory(const_cast<ITEMIDLIST*>(last));
    return SUCCEEDED(result) ? answer : nullptr;
}

ITEMIDLIST* CSystem::resolveLink(const ITEMIDLIST* list, bool copyIfNoLink)
{
    ITEMIDLIST* target = nullptr;
    if (auto* link = static_cast<IShellLinkW*>(getUIObject(list, IID_IShellLinkW, nullptr))) {
        if (FAILED(link->GetIDList(&target))) target = nullptr;
        link->Release();
    }
    if (!target && copyIfNoLink) target = cloneIDList(list);
    return target;
}

String CSystem::getPathFromIDList(const ITEMIDLIST* list, bool resolveLinks)
{
    ITEMIDLIST* resolved = resolveLinks ? resolveLink(list, true) : nullptr;
    const ITEMIDLIST* item = resolveLinks ? resolved : list;
    bool isFolder = false;
    if (auto* folder = static_cast<IShellFolder*>(bindToFolder(item, IID_IShellFolder))) {
        isFolder = true;
        folder->Release();
    }
    wchar_t buffer[PathUnits + 1] = {};
    BOOL found = item && SHGetPathFromIDListW(item, buffer);
    if (resolved) freeShellMemory(resolved);
    if (!found || buffer[0] == L'\0') return String();
    std::size_t length = wcslen(buffer);
    if (isFolder && buffer[length - 1] != L'\\' && buffer[length - 1] != L'/') buffer[length++] = L'\\';
    return fromWChar(buffer, static_cast<std::int32_t>(length));
}

P<IURI> CSystem::getURIFromIDList(const ITEMIDLIST* list, bool resolveLinks)
{
    String path = getPathFromIDList(list, resolveLinks);
    if (path.isNull()) return P<IURI>();
    return toURI(path);
}

bool CSystem::isRecycleBin(const IURI& uri)
{
    String path = toWChar(getPathes()->toWindowsPath(uri, false));
    ITEMIDLIST* list = nullptr;
    if (FAILED(SHParseDisplayName(wideText(path), nullptr, &list, 0, nullptr)) || !list) return false;
    bool answer = false;
    IShellFolder* folder = nullptr;
    const ITEMIDLIST* last = nullptr;
    if (SUCCEEDED(SHBindToParent(list, IID_IShellFolder, reinterpret_cast<void**>(&folder), &last)) && folder) {
        SHDESCRIPTIONID description{};
        if (SUCCEEDED(SHGetDataFromIDListW(folder, last, SHGDFIL_DESCRIPTIONID, &description, sizeof description)))
            answer = IsEqualCLSID(description.clsid, RecycleBinClass);
        folder->Release();
    }
    CoTaskMemFree(list);
    return answer;
}

} // namespace tavu::win32
