// The main function of every test program. GoogleTest keeps, for each thread that used an
// assertion (the main thread included), a thread that waits for that thread's end; the one
// of the main thread would still be waiting when the process exits. Wine 8 now and then kills
// a process with SIGSEGV when it exits while another of its threads exists (a plain program
// with one waiting thread shows it about once in 150 exits under load; never when the thread
// has ended first). So the main thread ends on its own once the tests have run, which lets
// its waiting thread end too, and a closing thread ends the process once it is alone.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// How long the closing thread waits for the other threads before it ends the process anyway.
constexpr DWORD kCloseBoundMs = 10000;

int gResult = 0;

// The other threads of the process that still run.
std::vector<HANDLE> otherThreads()
{
    std::vector<HANDLE> threads;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return threads;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    const DWORD process = GetCurrentProcessId(), self = GetCurrentThreadId();
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != process || entry.th32ThreadID == self)
            continue;
        if (HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, entry.th32ThreadID))
            threads.push_back(thread);
    }
    CloseHandle(snapshot);
    return threads;
}

DWORD WINAPI closeTheProcess(void* mainThread)
{
    WaitForSingleObject(static_cast<HANDLE>(mainThread), INFINITE);
    CloseHandle(static_cast<HANDLE>(mainThread));
    const DWORD start = GetTickCount();
    for (HANDLE thread : otherThreads()) {
        DWORD spent = GetTickCount() - start;
        WaitForSingleObject(thread, spent < kCloseBoundMs ? kCloseBoundMs - spent : 0);
        CloseHandle(thread);
    }
    std::exit(gResult);
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    gResult = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    HANDLE self = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, SYNCHRONIZE, FALSE, 0)) {
        if (HANDLE closer = CreateThread(nullptr, 0, closeTheProcess, self, 0, nullptr)) {
            CloseHandle(closer);
            ExitThread(0);
        }
        CloseHandle(self);
    }
    return gResult;
}
