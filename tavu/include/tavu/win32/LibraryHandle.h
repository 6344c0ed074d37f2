#pragma once
// Owns one reference to a loaded module and frees it with its scope.
#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

class LibraryHandle {
public:
    explicit LibraryHandle(const wchar_t* name) : module_(LoadLibraryW(name)) {}
    ~LibraryHandle()
    {
        if (module_) FreeLibrary(module_);
    }
    LibraryHandle(const LibraryHandle&) = delete;
    LibraryHandle& operator=(const LibraryHandle&) = delete;

    explicit operator bool() const { return module_ != nullptr; }
    // Null when the module did not load or has no such export.
    FARPROC find(const char* name) const { return module_ ? GetProcAddress(module_, name) : nullptr; }

private:
    HMODULE module_;
};

} // namespace tavu::win32
