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
// Set by the first press that asks the command to stop: not by one after its output was put
// in place, since there is nothing left to stop.
std::atomic<bool> stopping{false};
// Guards the followed line and the output against the handler's thread, which Windows
// starts for each press beside the command's own.
std::mutex lock;
ProgressLine* followed = nullptr;
std::wstring outputPath;  // empty when there is no output of the command's own to remove
// The file beside the output that the library writes and moves over it once it is whole.
std::wstring partialPath;
std::wstring placedPath;  // the output once it is whole and in its place

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void tell(const std::string& text)
{
    if (followed)
        followed->note(text);
    else {
        // The press is told on the handler's own thread while the command may be printing
        // its lines. Each print holds its stream for the whole line but goes out a character
        // at a time, so holding standard output too keeps the command's line and this one
        // apart on a console that shows both.
        _lock_file(stdout);
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
        _unlock_file(stdout);
    }
}

BOOL WINAPI onControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    const char* key = event == CTRL_C_EVENT ? "Ctrl+C" : "Ctrl+Break";
    std::lock_guard<std::mutex> hold(lock);
    if (presses.fetch_add(1) == 0) {
        if (!placedPath.empty()) {
            tell(std::string("orbx-host: ") + key + ": " + utf8(placedPath)
                 + " is complete and in place; finishing (press it again to end at once)");
            return TRUE;
        }
        stopping = true;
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

bool Interruption::requested() { return stopping.load(); }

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

std::wstring Interruption::partName(const std::wstring& output)
{
    return output + L"." + std::to_wstring(GetCurrentProcessId()) + L".part";
}

Interruption::Placing Interruption::putInPlace(const std::wstring& part, const std::wstring& output)
{
    std::lock_guard<std::mutex> hold(lock);
    if (stopping.load())
        return Placing::Stopped;
    if (!MoveFileExW(part.c_str(), output.c_str(), MOVEFILE_REPLACE_EXISTING))
        return Placing::Failed;
    outputPath.clear();
    partialPath.clear();
    placedPath = output;
    return Placing::Placed;
}

} // namespace host
