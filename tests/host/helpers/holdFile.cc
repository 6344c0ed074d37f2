// Runs a program while a file is held open without sharing, as another program may hold a
// file the user wants in an image: no process can open it until the program has ended.
//   orbx_hold_file <file> <program> [arguments...]
// The program's standard handles are this process's own. Exit code: the program's, or 125
// when the file cannot be held or the program cannot be started.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

void appendQuoted(std::wstring& line, const wchar_t* word)
{
    if (!line.empty())
        line += L' ';
    line += L'"';
    line += word;
    line += L'"';
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: orbx_hold_file FILE PROGRAM [ARGUMENTS...]\n");
        return 125;
    }
    HANDLE held = CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "orbx_hold_file: cannot hold %ls (Windows error %lu)\n", argv[1], GetLastError());
        return 125;
    }
    std::wstring line;
    for (int i = 2; i < argc; ++i)
        appendQuoted(line, argv[i]);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    // The held handle is not inheritable: the program meets the file as any other process does.
    if (!CreateProcessW(argv[2], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
        std::fprintf(stderr, "orbx_hold_file: cannot start %ls (Windows error %lu)\n", argv[2], GetLastError());
        CloseHandle(held);
        return 125;
    }
    CloseHandle(info.hThread);
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 125;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    CloseHandle(held);
    return int(code);
}
