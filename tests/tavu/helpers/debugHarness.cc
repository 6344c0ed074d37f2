// A small debugger for the tests that check what the library writes to the debugger output.
//   debugHarness <output file> <child program> <arguments of the child...>
// Runs the child as the one process it debugs, appends the text of every debug string the
// child sends to the output file (UTF-8, as sent), and ends with the child's exit code; 255
// when the child could not be started or debugged.
#include "tavu/win32/windowsApi.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int CannotRun = 255;

std::string utf8(const std::wstring& text)
{
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// The text of one debug string, without its terminator.
std::string readDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info)
{
    const std::size_t units = info.nDebugStringLength;
    if (units == 0) return {};
    const std::size_t unitSize = info.fUnicode ? sizeof(wchar_t) : 1;
    std::vector<char> bytes(units * unitSize);
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, info.lpDebugStringData, bytes.data(), bytes.size(), &read)) return {};
    if (info.fUnicode) {
        std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), read / sizeof(wchar_t));
        if (!text.empty() && text.back() == L'\0') text.pop_back();
        return utf8(text);
    }
    std::string text(bytes.data(), read);
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

// One argument of the child's command line; the tests pass none with quotes inside.
std::wstring quoted(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t") == std::wstring::npos) return argument;
    return L"\"" + argument + L"\"";
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) return CannotRun;
    std::FILE* output = _wfopen(argv[1], L"ab");
    if (!output) return CannotRun;
    std::wstring childLine;
    for (int i = 2; i < argc; ++i) {
        if (i > 2) childLine += L' ';
        childLine += quoted(argv[i]);
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, childLine.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr,
                        &startup, &child)) {
        std::fclose(output);
        return CannotRun;
    }
    DWORD exitCode = CannotRun;
    bool firstBreakpoint = true;
    for (;;) {
        DEBUG_EVENT event{};
        if (!WaitForDebugEvent(&event, INFINITE)) break;
        DWORD continueStatus = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case OUTPUT_DEBUG_STRING_EVENT: {
            const std::string text = readDebugString(child.hProcess, event.u.DebugString);
            std::fwrite(text.data(), 1, text.size(), output);
            break;
        }
        case EXCEPTION_DEBUG_EVENT:
            // The loader's breakpoint is the debugger's to take; everything else is the child's.
            if (firstBreakpoint && event.u.Exception.ExceptionRecord.ExceptionCode == EXCEPTION_BREAKPOINT) {
                firstBreakpoint = false;
            } else {
                continueStatus = DBG_EXCEPTION_NOT_HANDLED;
            }
            break;
        case CREATE_PROCESS_DEBUG_EVENT:
            if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            exitCode = event.u.ExitProcess.dwExitCode;
            break;
        default:
            break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continueStatus);
        if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) break;
    }
    std::fclose(output);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return static_cast<int>(exitCode);
}
