// Loads orbx.dll from beside this program, as a host application would, and prints what it
// loaded: its path and version, whether a manager can be made, and the disc types it knows.
#include <windows.h>

#include "core/IInterface.h"
#include "core/IString.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using CreateManagerFn = bool (*)(std::int32_t, void**);
using CleanupFn = void (*)();
using DiscTypeNameFn = orbx::IString* (*)(std::int32_t);
using DiscTypeCategoryFn = std::int32_t (*)(std::int32_t);

constexpr std::int32_t ManagerInterface = 1;

// Exports are looked up by name, as a host that links nothing of the library does.
template <class Fn> Fn exported(HMODULE lib, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
}
constexpr std::int32_t DiscTypeCount = 20;

void printVersion(const wchar_t* path)
{
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &handle);
    unsigned v[4] = {};
    if (size) {
        std::vector<unsigned char> info(size);
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT len = 0;
        if (GetFileVersionInfoW(path, 0, size, info.data())
            && VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) && fixed) {
            v[0] = HIWORD(fixed->dwFileVersionMS);
            v[1] = LOWORD(fixed->dwFileVersionMS);
            v[2] = HIWORD(fixed->dwFileVersionLS);
            v[3] = LOWORD(fixed->dwFileVersionLS);
        }
    }
    std::printf("orbx.dll %u.%u.%u.%u loaded from %ls\n", v[0], v[1], v[2], v[3], path);
}

} // namespace

int main()
{
    HMODULE lib = LoadLibraryW(L"orbx.dll");
    if (!lib) {
        std::fprintf(stderr, "orbx-host: cannot load orbx.dll (error %lu)\n", GetLastError());
        return 1;
    }
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(lib, path, MAX_PATH);
    printVersion(path);

    auto createManager = exported<CreateManagerFn>(lib, "ORBX_CreateManager");
    auto cleanup = exported<CleanupFn>(lib, "ORBX_Cleanup");
    auto typeName = exported<DiscTypeNameFn>(lib, "ORBX_GetStringFromDiscType");
    auto typeCategory = exported<DiscTypeCategoryFn>(lib, "ORBX_GetDiscTypeCategory");
    auto categoryName = exported<DiscTypeNameFn>(lib, "ORBX_GetStringFromDiscTypeCategory");
    if (!createManager || !cleanup || !typeName || !typeCategory || !categoryName) {
        std::fprintf(stderr, "orbx-host: orbx.dll lacks the core exports\n");
        FreeLibrary(lib);
        return 1;
    }

    void* manager = nullptr;
    bool made = createManager(ManagerInterface, &manager);
    std::printf("manager: %s\n", made && manager ? "created" : "not created");

    std::printf("disc types:\n");
    for (std::int32_t type = 0; type < DiscTypeCount; ++type) {
        orbx::IString* name = typeName(type);
        orbx::IString* category = categoryName(typeCategory(type));
        std::printf("  %2d  %-14s %s\n", type, name ? name->GetA() : "?", category ? category->GetA() : "?");
        if (name) name->Release();
        if (category) category->Release();
    }
    // The names are string objects of the manager: it is released only after them.
    if (manager) static_cast<orbx::IInterface*>(manager)->Release();
    cleanup();
    FreeLibrary(lib);
    return 0;
}
