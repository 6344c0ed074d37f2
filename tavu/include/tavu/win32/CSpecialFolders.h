#pragma once
// Where the well-known folders of the machine and the user are, as folder URIs (ending with
// "/"): application data, desktop, documents and the other numbered special folders, the
// Windows folder, the folder for temporary files and the current directory. Several answers
// come from a chain of sources: the shell's known folder, its special-folder numbers, the
// user's "Shell Folders" registry key and, off the NT family, the first fixed drive.
#include "tavu/IPathes.h"
#include "tavu/IURI.h"
#include "tavu/P.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu::win32 {

class CSpecialFolders {
public:
    // The special-folder numbers of getSpecialFolder.
    enum class Folder : std::int32_t {
        Documents = 0,
        Music = 1,
        Videos = 2,
        Pictures = 3,
        DocumentsAgain = 4,
        Startup = 5,
        CommonPictures = 6,
        CommonVideos = 7,
        CommonMusic = 8,
        Profile = 9,
        NetworkNeighbourhood = 10,
        Computer = 11,
    };

    explicit CSpecialFolders(P<IPathes> pathes);

    P<IURI> getAppDataFolder();
    P<IURI> getDesktopFolder();
    // Any number outside the table falls back to the documents folder.
    P<IURI> getSpecialFolder(std::int32_t folder);
    // The same folders in their shell-namespace form ("shellid" URIs); the common music folder
    // in its file-system form where it has one. Null when the shell has none.
    P<IURI> getSpecialShellFolder(std::int32_t folder);
    // The folder of a shell folder number (CSIDL): a "file" folder URI when it has a path,
    // else its "shellid" URI; null when the shell does not know it.
    P<IURI> getSpecialFolderURI(std::int32_t csidl);
    // Both throw the Windows error when the system cannot say.
    P<IURI> getWindowsFolder();
    P<IURI> getCurrentFolder();
    // A failing system call gives the URI of an empty path, not null.
    P<IURI> getTempFolder();

private:
    // The folder URI of a path, with the given separator appended when it has none at its end.
    P<IURI> folderURI(const String& path, wchar_t separator);
    String shellFolderValue(const char* name);
    P<IURI> firstFixedDrive();
    static P<IURI> shellNamespaceURI(std::int32_t csidl);

    P<IPathes> pathes_;
};

} // namespace tavu::win32
