#pragma once
// The process-wide table of the ASPI module's entry points: the maker's pass-through module
// vor_spti.dll when it loads, else WNASPI32.DLL. Modules are loaded by full path only (see
// load), so that a DLL of that name planted in the current folder or on PATH never runs in
// the host.
#include <cstdint>
#include <string>

#include "core/Win32.h"

struct AspiModule {
    using GetSupportInfoFn = DWORD(__cdecl*)();
    using SendCommandFn = DWORD(__cdecl*)(void* srb);
    using SendCommentFn = DWORD(__cdecl*)(void* comment);
    using SetExtendedDriveSearchFn = void(__cdecl*)(int flag);
    using DeinitFn = void(__cdecl*)();

    HMODULE module = nullptr;
    // 1 when the loaded module is vor_spti.dll: only that module is sent time-out requests.
    std::uint8_t makerModule = 0;
    GetSupportInfoFn getSupportInfo = nullptr;
    SendCommandFn sendCommand = nullptr;
    SendCommentFn sendComment = nullptr;  // resolved, never called
    SetExtendedDriveSearchFn setExtendedDriveSearch = nullptr;
    DeinitFn deinit = nullptr;

    static AspiModule& instance();

    // When no module is loaded: vor_spti.dll from the library's folder, else WNASPI32.DLL from
    // the library's folder, else from the system folder. Then (also when one was loaded
    // already) resolves the entry points. False when no module is loaded.
    bool load();
    // DeinitSCSI when offered, FreeLibrary, every entry cleared.
    void unload();

    // The folder of the library's own module (the executable's where the library is linked
    // in), with a trailing backslash.
    static std::wstring libraryFolder();

private:
    void resolve();
};
