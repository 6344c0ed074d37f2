// A host of its own for the system-information cases that need a process apart: one whose
// Windows version the prefix sets by executable name, and one that loads a pass-through
// module of the test's own before the library.
//   orbx_sysinfo_child <orbx.dll> <sections> <report out> <log file> [module to load first]
// Exit code 0 when the report was written, 2 for bad arguments, 3 otherwise.
#include <windows.h>

#include "orbx/IManagerCallbacks.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class Callbacks final : public orbx::IManagerCallbacks {
public:
    explicit Callbacks(const char* log) : log_(log) {}
    const char* GetLogFilePath() override { return log_.c_str(); }
    // 0: the system's own temporary folder and file.
    std::uint32_t GetTempPath(std::uint32_t, wchar_t*) override { return 0; }
    std::uint32_t GetTempFileName(const wchar_t*, const wchar_t*, std::uint32_t, wchar_t*) override { return 0; }

private:
    std::string log_;
};

template <class R, class... A> R callSlot(const void* object, int slot, A... args)
{
    using Fn = R(__attribute__((thiscall)) *)(const void*, A...);
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Fn>(table[slot])(object, args...);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    if (argc > 5 && !LoadLibraryA(argv[5]))
        return 3;
    HMODULE dll = LoadLibraryA(argv[1]);
    if (!dll)
        return 3;
    using CreateFn = bool (*)(std::int32_t, void**, orbx::IManagerCallbacks*);
    auto create = reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(dll, "ORBX_CreateManagerEx")));
    auto cleanup = reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(dll, "ORBX_Cleanup")));
    Callbacks callbacks(argv[4]);
    void* manager = nullptr;
    if (!create || !cleanup || !create(1, &manager, &callbacks))
        return 3;
    void* report = callSlot<void*>(manager, 25, static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 0)));
    if (!report)
        return 3;
    std::ofstream(argv[3], std::ios::binary) << callSlot<const char*>(report, 4);
    callSlot<std::int32_t>(report, 1);
    callSlot<std::int32_t>(manager, 1);
    cleanup();
    return 0;
}
