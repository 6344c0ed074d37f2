#include "audio/TonekitModule.h"

#include "core/Win32.h"

#include <atomic>
#include <string>

namespace orbx {

namespace {

std::atomic<HMODULE> loadedModule{nullptr};

std::wstring folderOf(HMODULE module)
{
    std::wstring path(32768, L'\0');
    DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0 || n >= path.size())
        return {};
    path.resize(n);
    std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring{} : path.substr(0, slash + 1);
}

HMODULE loadFrom(const std::wstring& folder)
{
    if (folder.empty())
        return nullptr;
    std::wstring path = folder + L"tonekit.dll";
    // The module's own dependencies are found beside it, not through the current folder.
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

} // namespace

bool TonekitModule::load()
{
    if (loadedModule.load())
        return true;
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&TonekitModule::load), &self);
    HMODULE module = loadFrom(folderOf(self));
    if (!module)
        module = loadFrom(folderOf(nullptr));
    if (!module)
        return false;
    HMODULE expected = nullptr;
    // Two threads that both loaded it hold two counts of the one module; it stays loaded
    // either way.
    loadedModule.compare_exchange_strong(expected, module);
    return true;
}

void* TonekitModule::entry(const char* name)
{
    if (!load())
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(loadedModule.load(), name));
}

} // namespace orbx
