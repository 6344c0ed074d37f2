// Loads orbx.dll from beside this program, as a host application would, and prints which
// library it loaded: its path and the version from its version resource.
#include <windows.h>

#include <cstdio>
#include <vector>

int main()
{
    HMODULE lib = LoadLibraryW(L"orbx.dll");
    if (!lib) {
        std::fprintf(stderr, "orbx-host: cannot load orbx.dll (error %lu)\n", GetLastError());
        return 1;
    }
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(lib, path, MAX_PATH);

    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &handle);
    unsigned major = 0, minor = 0, patch = 0, build = 0;
    if (size) {
        std::vector<unsigned char> info(size);
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT len = 0;
        if (GetFileVersionInfoW(path, 0, size, info.data())
            && VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) && fixed) {
            major = HIWORD(fixed->dwFileVersionMS);
            minor = LOWORD(fixed->dwFileVersionMS);
            patch = HIWORD(fixed->dwFileVersionLS);
            build = LOWORD(fixed->dwFileVersionLS);
        }
    }
    std::printf("orbx.dll %u.%u.%u.%u loaded from %ls\n", major, minor, patch, build, path);
    FreeLibrary(lib);
    return 0;
}
