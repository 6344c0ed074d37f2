#include "device/AspiModule.h"

#include "core/Library.h"

#include <iterator>

AspiModule& AspiModule::instance()
{
    static AspiModule table;
    return table;
}

std::wstring AspiModule::libraryFolder()
{
    wchar_t path[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(orbx::moduleHandle(), path, DWORD(std::size(path)));
    if (n == 0 || n >= std::size(path))
        return {};
    std::wstring folder(path, n);
    const size_t slash = folder.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}

namespace {

HMODULE loadByPath(const std::wstring& folder, const wchar_t* name)
{
    if (folder.empty())
        return nullptr;
    // LOAD_WITH_ALTERED_SEARCH_PATH: the module's own dependencies come from its folder too.
    return LoadLibraryExW((folder + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

std::wstring systemFolder()
{
    wchar_t path[MAX_PATH];
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    std::wstring folder(path, n);
    if (folder.back() != L'\\')
        folder += L'\\';
    return folder;
}

} // namespace

bool AspiModule::load()
{
    if (!module) {
        const std::wstring folder = libraryFolder();
        module = loadByPath(folder, L"vor_spti.dll");
        makerModule = module ? 1 : 0;
        if (!module)
            module = loadByPath(folder, L"WNASPI32.DLL");
        if (!module)
            module = loadByPath(systemFolder(), L"WNASPI32.DLL");
    }
    if (module)
        resolve();
    return module != nullptr;
}

void AspiModule::resolve()
{
    auto find = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); };
    getSupportInfo = reinterpret_cast<GetSupportInfoFn>(find("GetASPI32SupportInfo"));
    sendCommand = reinterpret_cast<SendCommandFn>(find("SendASPI32Command"));
    sendComment = reinterpret_cast<SendCommentFn>(find("SendComment"));
    setExtendedDriveSearch = reinterpret_cast<SetExtendedDriveSearchFn>(find("SetExtendedDriveSearch"));
    deinit = reinterpret_cast<DeinitFn>(find("DeinitSCSI"));
}

void AspiModule::unload()
{
    if (!module)
        return;
    if (deinit)
        deinit();
    FreeLibrary(module);
    module = nullptr;
    getSupportInfo = nullptr;
    sendCommand = nullptr;
    sendComment = nullptr;
    setExtendedDriveSearch = nullptr;
    deinit = nullptr;
}
