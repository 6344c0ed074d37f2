#include "host/Interruption.h"

#include "host/Commands.h"
#include "host/ProgressLine.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace host {

namespace {

std::atomic<int> presses{0};
// Guards the followed line and the output against the handler's thread, which Windows
// starts for each press beside the command's own.
std::mutex lock;
ProgressLine* followed = nullptr;
std::wstring outputPath;  // empty when there is no output of the command's own to remove
// The file beside the output that the library writes and moves over it once it is whole.
std::wstring partialPath;

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void tell(const std::string& text)
{
    if (followed)
        followed->note(text);
    else {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    }
}

BOOL WINAPI onControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    const char* key = event == CTRL_C_EVENT ? "Ctrl+C" : "Ctrl+Break";
    std::lock_guard<std::mutex> hold(lock);
    if (presses.fetch_add(1) == 0) {
        const std::string busy = followed ? followed->unstoppableStep() : std::string();
        if (busy.empty())
            tell(std::string("orbx-host: ") + key + ": stopping (press it again to end at once)");
        else
            tell(std::string("orbx-host: ") + key + ": the drive cannot be stopped while " + busy
                 + "; waiting for it to end (press it again to end at once)");
        return TRUE;
    }
    // At once means while the library still holds its file open, so it may not go.
    std::string left;
    for (const std::wstring* path : {&outputPath, &partialPath})
        if (!path->empty() && !DeleteFileW(path->c_str()) && exists(*path))
            left += "; " + utf8(*path) + " is incomplete";
    tell(std::string("orbx-host: ") + key + " again: ended at once" + left);
    TerminateProcess(GetCurrentProcess(), Aborted);
    return TRUE;
}

} // namespace

void Interruption::install() { SetConsoleCtrlHandler(onControl, TRUE); }

bool Interruption::requested() { return presses.load() != 0; }

void Interruption::follow(ProgressLine* line)
{
    std::lock_guard<std::mutex> hold(lock);
    followed = line;
}

void Interruption::making(const std::wstring& path)
{
    std::lock_guard<std::mutex> hold(lock);
    outputPath = path.empty() || exists(path) ? std::wstring() : path;
    partialPath = path.empty() || exists(path + L".tmp") ? std::wstring() : path + L".tmp";
}

std::wstring Interruption::output()
{
    std::lock_guard<std::mutex> hold(lock);
    return outputPath;
}

bool Interruption::removeOutput()
{
    std::lock_guard<std::mutex> hold(lock);
    if (outputPath.empty() || DeleteFileW(outputPath.c_str()) || !exists(outputPath)) {
        outputPath.clear();
        return true;
    }
    return false;
}

} // namespace host
