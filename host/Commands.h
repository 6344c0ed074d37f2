#pragma once
// The commands of orbx-host. Each checks its arguments before it loads the library, so that
// bad input is told in one line and leaves nothing behind, and answers the exit code.
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace host {

enum ExitCode : int {
    Done = 0,
    Failed = 1,    // the library refused or failed; its message was shown
    BadInput = 2,  // the command line named something that cannot be used; nothing was done
    Aborted = 130, // Ctrl+C stopped it, as a shell reports a program ended by SIGINT
};

using Arguments = std::vector<std::wstring>;

int imageCommand(const Arguments& args);
int drivesCommand(const Arguments& args);
int discCommand(const Arguments& args);
int writeCommand(const Arguments& args);
int eraseCommand(const Arguments& args);
int videoCDCommand(const Arguments& args);
int audioCommand(const Arguments& args);
int copyCommand(const Arguments& args);
int readCommand(const Arguments& args);
int lsCommand(const Arguments& args);
int extractCommand(const Arguments& args);

// A command's words: its operands in order and its options ("--name" alone, or "--name value").
struct CommandWords {
    std::vector<std::wstring> operands;
    std::set<std::wstring> flags;
    std::map<std::wstring, std::wstring> values;
    std::string error;  // an unknown option or one without its value
};
CommandWords splitWords(const Arguments& args, std::initializer_list<const wchar_t*> flags,
                        std::initializer_list<const wchar_t*> valued);

// One line on standard error, "orbx-host: " first; answers the code.
int complain(int code, const std::string& text);
class Report;
// A step the library refused: the progress line ended, then what failed with the library's
// reason when the report has one; answers Failed. A step that failed because Ctrl+C stopped
// it ends as endAborted does.
int complainOfStep(Report& report, const std::string& what);
// The end of a command that Ctrl+C stopped: the progress line ended, the output file the
// command was making (Interruption::making) removed, "aborted"; answers Aborted. Commands
// call it between their steps once Interruption::requested(), so that no further step starts.
int endAborted(Report& report);
std::string utf8(const std::wstring& text);
class OrbxLibrary;
// The files of a root VIDEO_TS folder are known to the data-disc creator's DVD-video layout only
// when they join its volume while the manager's integer option asks for it: before the
// creator takes the project.
void tagDvdVideoFiles(const OrbxLibrary& library);
// `write <folder> <drive>`: the words already split by writeCommand.
int writeFolderCommand(const std::wstring& folder, const CommandWords& words);

// The folder a path lies in, as a full path; empty when the path cannot be resolved.
std::wstring parentFolder(const std::wstring& path);
// The path made whole, with its drive: the library reaches files of any name only through
// such a path. The path as it is when the system cannot resolve it.
std::wstring fullPathOf(const std::wstring& path);
bool isFolder(const std::wstring& path);
// Why a new file at path cannot be made, or empty when it can be tried.
std::string cannotWrite(const std::wstring& path);
// What a Windows error of a file operation means, in a few words ("the disk is full",
// "access is denied", "not found"), else the system's own text with the error's number.
std::string windowsCause(unsigned long code);

} // namespace host
