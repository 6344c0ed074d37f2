// The main function of every test program. GoogleTest keeps, for each thread that used an
// assertion (the main thread included), a thread that waits for that thread's end; the one
// of the main thread is still waiting when the process exits. Wine 8 now and then kills a
// process with SIGSEGV when it exits while another of its threads exists (a plain program with
// one waiting thread shows it about once in 150 exits under load; none when the thread has
// ended first). So once the tests have run, the threads that this program itself started and
// that are still there are ended, and waited for, before the process exits.
#include <windows.h>
#include <winternl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cstdint>

namespace {

// The range of this program's image: a thread whose entry point lies in it was started by the
// program's own code (GoogleTest's waiting threads among them), not by a system library.
bool inThisProgram(std::uintptr_t address)
{
    auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + static_cast<std::uintptr_t>(dos->e_lfanew));
    return address >= base && address < base + nt->OptionalHeader.SizeOfImage;
}

std::uintptr_t entryPointOf(HANDLE thread)
{
    using Query = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    static auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
    constexpr int kThreadQuerySetWin32StartAddress = 9;
    std::uintptr_t start = 0;
    if (!query || query(thread, kThreadQuerySetWin32StartAddress, &start, sizeof start, nullptr) != 0)
        return 0;
    return start;
}

void endTheProgramsOtherThreads()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    const DWORD process = GetCurrentProcessId(), self = GetCurrentThreadId();
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != process || entry.th32ThreadID == self)
            continue;
        HANDLE thread = OpenThread(THREAD_TERMINATE | THREAD_QUERY_INFORMATION | SYNCHRONIZE, FALSE, entry.th32ThreadID);
        if (!thread)
            continue;
        if (inThisProgram(entryPointOf(thread)) && TerminateThread(thread, 0))
            WaitForSingleObject(thread, 10000);
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    endTheProgramsOtherThreads();
    return result;
}
