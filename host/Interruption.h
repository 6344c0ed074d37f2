#pragma once
// Ctrl+C and Ctrl+Break while a command runs. The first asks the library to stop: both of
// its abort polls (the status device the steps are given and the manager's feedback, which
// the drives' session and track writes ask) answer yes from then on, so that the running step
// ends at its next poll and the command after it, with "aborted" and exit code 130. A step
// that the library does not poll during (erasing, formatting, closing a session: the drive
// is busy in one command) goes on to its end, and the user is told that the host waits for
// it. A second press ends the process at once.
#include <string>

namespace host {

class ProgressLine;

class Interruption {
public:
    // Takes the process's Ctrl+C and Ctrl+Break from now on.
    static void install();
    static bool requested();

    // The line whose step the first press is told against, while its command runs; null
    // when none. The note goes below the line, which then starts afresh.
    static void follow(ProgressLine* line);
    // The file the command is about to make: an abort removes it, since it holds a part of
    // the output only, unless it was there before (the library saves through a file beside
    // it, so a file it did not finish is not the one named). Empty when the command makes
    // none, or once the file is whole.
    static void making(const std::wstring& path);
    static std::wstring output();

    // Removes the output file if the command created it; true when no part of the output is
    // left. Only once the library has let go of it: Windows keeps an open file.
    static bool removeOutput();

    // The name a command makes its output under, beside it, until the output is whole: a
    // name of this process's own, so that no file of the user's is taken for it.
    static std::wstring partName(const std::wstring& output);
    enum class Placing { Placed, Stopped, Failed };
    // Moves the whole output made under its part name into its place, unless Ctrl+C was
    // pressed before: once "stopping" is said the command ends as aborted (Stopped: the part
    // stays for removeOutput, and a file that stood in the place is left as it was). After the
    // move a press says that the output is complete and in place, and stops nothing. Failed
    // when the move fails (GetLastError says why).
    static Placing putInPlace(const std::wstring& part, const std::wstring& output);
};

} // namespace host
