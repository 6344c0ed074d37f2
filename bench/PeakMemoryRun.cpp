// Runs a program and reports the peak of its private committed memory: the bytes of its
// committed private regions (heaps, stacks, VirtualAlloc), which is what Windows charges to
// the page file. The working set is no measure of what a program holds: it counts the
// mapped DLLs too, and Wine reads the sections of a DLL whose file alignment is below a page
// into anonymous memory, so its resident anonymous figure (what it reports as page-file use)
// carries every byte of the DLL as well. Regions of an image view are MEM_IMAGE, whichever
// way Wine filled them, so a walk of the child's regions counts only what the program
// allocated.
//   PeakMemoryRun.exe <program> [arguments...]   the program's exit code is passed on
//   PeakMemoryRun.exe --allocate <MiB>           commits and touches that much, for a check
// The last line on standard error reads
//   peak_private_committed <bytes> peak_private_usage <bytes> seconds <s> exit <code>
// The walk asks the child's own thread for each region under Wine, so this run is slower
// than a plain one: time a program without it.
#include <windows.h>
#include <psapi.h>

#include "bench/BenchClock.h"
#include "bench/PrivateCommitted.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

SIZE_T privateUsage(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
        return 0;
    return counters.PagefileUsage;
}

int allocate(long mib)
{
    const SIZE_T bytes = SIZE_T(mib) << 20;
    char* block = bytes ? static_cast<char*>(VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))
                        : nullptr;
    if (bytes && !block)
        return 1;
    for (SIZE_T i = 0; i < bytes; i += 4096)
        block[i] = 1;
    Sleep(1500);  // long enough for several walks
    return 0;
}

// The command line after our own program name, as the child's.
std::wstring childCommandLine()
{
    const wchar_t* line = GetCommandLineW();
    bool quoted = false;
    for (; *line && (quoted || (*line != L' ' && *line != L'\t')); ++line)
        if (*line == L'"')
            quoted = !quoted;
    while (*line == L' ' || *line == L'\t')
        ++line;
    return line;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wcscmp(argv[1], L"--allocate") == 0)
        return allocate(std::wcstol(argv[2], nullptr, 10));
    if (argc < 2) {
        std::fprintf(stderr, "PeakMemoryRun.exe <program> [arguments...] | --allocate <MiB>\n");
        return 2;
    }
    std::wstring line = childCommandLine();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    const double t0 = bench::now();
    if (!CreateProcessW(argv[1], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
        std::fprintf(stderr, "PeakMemoryRun: cannot start %ls (Windows error %lu)\n", argv[1], GetLastError());
        return 2;
    }
    CloseHandle(child.hThread);
    // A walk costs a round trip per region, so it runs when the cheap figure has grown by a
    // MiB since the last walk, and twice a second in any case.
    SIZE_T peakCommitted = 0, peakUsage = 0, usageAtWalk = 0;
    DWORD lastWalk = 0;
    for (;;) {
        const bool ended = WaitForSingleObject(child.hProcess, 10) == WAIT_OBJECT_0;
        if (ended)
            break;
        const SIZE_T usage = privateUsage(child.hProcess);
        peakUsage = usage > peakUsage ? usage : peakUsage;
        const DWORD tick = GetTickCount();
        if (usage > usageAtWalk + (SIZE_T(1) << 20) || tick - lastWalk >= 500) {
            const SIZE_T committed = bench::privateCommitted(child.hProcess);
            peakCommitted = committed > peakCommitted ? committed : peakCommitted;
            usageAtWalk = usage;
            lastWalk = tick;
        }
    }
    const double seconds = bench::now() - t0;
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    std::fflush(stdout);
    std::fprintf(stderr, "peak_private_committed %lu peak_private_usage %lu seconds %.3f exit %lu\n",
                 static_cast<unsigned long>(peakCommitted), static_cast<unsigned long>(peakUsage), seconds,
                 static_cast<unsigned long>(code));
    return int(code);
}
