#include "tavu/win32/CShellFolder.h"

#include "tavu/CError.h"
#include "tavu/numberConv.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CWin32IconHandleURI.h"
#include "tavu/win32/iconURIs.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <string>
#include <vector>

namespace tavu::win32 {

namespace {

constexpr UINT FirstIconFlags = 0xC029;
constexpr UINT SecondIconFlags = 0x4009;
constexpr UINT ThirdIconFlags = 0x8129;
constexpr UINT IconLocationUnits = 2000;
constexpr const wchar_t LongPathPrefix[] = L"\\\\?\\";

[[noreturn]] void itemInformationFailed()
{
    throw CError(String("Error obtaining shell folder item information."));
}

P<CItemIDList> absolute(const CItemIDList& folder, const CItemIDList& child)
{
    P<CItemIDList> list = cloneItemIDList(folder);
    list->append(child);
    return list;
}

const ITEMIDLIST* childItem(const CItemIDList& child)
{
    return child.raw();
}

} // namespace

P<IURI> getItemIcon(const CItemIDList& absoluteList, bool open)
{
    const UINT extra = open ? SHGFI_OPENICON : 0;
    SHFILEINFOW info{};
    const ITEMIDLIST* list = absoluteList.raw();
    for (UINT flags : {FirstIconFlags, SecondIconFlags, ThirdIconFlags}) {
        if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list), 0, &info, sizeof info, flags | extra)) continue;
        if (info.hIcon) return makeIconHandleURI(info.hIcon);
        if (info.iIcon != -1) return makeSystemIconURI(info.iIcon);
        return P<IURI>();
    }
    return P<IURI>();
}

CShellFolder::CShellFolder(const CItemIDList& list) : list_(list)
{
    IShellFolder* desktop = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop) throw CError(String("Error binding to shell folder."));
    if (list_.isNull() || list_.isEmpty()) {
        folder_ = desktop;
        return;
    }
    void* bound = nullptr;
    HRESULT result = desktop->BindToObject(list_.raw(), nullptr, IID_IShellFolder, &bound);
    desktop->Release();
    if (FAILED(result) || !bound) throw CError(String("Error binding to shell folder."));
    folder_ = static_cast<IShellFolder*>(bound);
}

CShellFolder::~CShellFolder()
{
    if (folder_) folder_->Release();
}

IEnumIDList* CShellFolder::enumObjects(HWND window, SHCONTF flags)
{
    IEnumIDList* enumerator = nullptr;
    HRESULT result = folder_->EnumObjects(window, flags, &enumerator);
    if (FAILED(result)) throw CError(String("Error enumerating shell folder contents."));
    return result == S_OK ? enumerator : nullptr;
}

SFGAOF CShellFolder::getAttributesOf(const CItemIDList& child, SFGAOF asked)
{
    const ITEMIDLIST* item = childItem(child);
    SFGAOF attributes = asked;
    if (FAILED(folder_->GetAttributesOf(1, &item, &attributes))) itemInformationFailed();
    return attributes;
}

String CShellFolder::getDisplayNameOf(const CItemIDList& child, SHGDNF flags)
{
    STRRET name{};
    if (FAILED(folder_->GetDisplayNameOf(childItem(child), flags, &name))) itemInformationFailed();
    wchar_t* text = nullptr;
    if (FAILED(StrRetToStrW(&name, childItem(child), &text)) || !text) itemInformationFailed();
    String result(static_cast<const wchar_t*>(text));
    CoTaskMemFree(text);
    return result;
}

String CShellFolder::getTypeName(const CItemIDList& child)
{
    P<CItemIDList> list = absolute(list_, child);
    SHFILEINFOW info{};
    if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list->raw()), 0, &info, sizeof info, SHGFI_TYPENAME | SHGFI_PIDL))
        return String("");
    return String(static_cast<const wchar_t*>(info.szTypeName));
}

P<IURI> CShellFolder::getIcon(const CItemIDList& child, bool open)
{
    P<IURI> icon = getItemIcon(*absolute(list_, child), open);
    const ITEMIDLIST* item = childItem(child);
    const UINT state = open ? GIL_OPENICON : 0;
    if (!icon) {
        IShellIcon* shellIcon = nullptr;
        if (SUCCEEDED(folder_->QueryInterface(IID_IShellIcon, reinterpret_cast<void**>(&shellIcon))) && shellIcon) {
            int index = -1;
            if (shellIcon->GetIconOf(item, state, &index) == S_OK && index != -1) icon = makeSystemIconURI(index);
            shellIcon->Release();
        }
    }
    if (!icon) {
        IExtractIconW* extract = nullptr;
        if (SUCCEEDED(folder_->GetUIObjectOf(nullptr, 1, &item, IID_IExtractIconW, nullptr,
                                             reinterpret_cast<void**>(&extract))) &&
            extract) {
            std::vector<wchar_t> location(IconLocationUnits, L'\0');
            int index = 0;
            UINT flags = 0;
            if (extract->GetIconLocation(state, location.data(), IconLocationUnits, &index, &flags) == S_OK)
                icon = makeIconFileURI(String(static_cast<const wchar_t*>(location.data())), index);
            extract->Release();
        }
    }
    return icon;
}

P<CItemIDList> CShellFolder::parseDisplayName(HWND window, const String& name)
{
    String wide = toWChar(name);
    ITEMIDLIST* list = nullptr;
    HRESULT result =
        folder_->ParseDisplayName(window, nullptr, const_cast<LPWSTR>(wideText(wide)), nullptr, &list, nullptr);
    if (FAILED(result) && wide.length() >= 4 && std::wstring(wideText(wide), 4) == LongPathPrefix) {
        String shorter = toWChar(wide.replaceAll(String(LongPathPrefix), String("")));
        result = folder_->ParseDisplayName(window, nullptr, const_cast<LPWSTR>(wideText(shorter)), nullptr, &list,
                                           nullptr);
    }
    if (FAILED(result) || !list)
        throw CError(String("Error obtaining ITEMIDLIST from path or name:") + name + " result:" +
                     tavu::toString(static_cast<std::int64_t>(static_cast<std::int32_t>(result))));
    return P<CItemIDList>::adopt(new CItemIDList(list, false));
}

} // namespace tavu::win32
