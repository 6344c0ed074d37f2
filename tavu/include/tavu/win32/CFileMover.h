#pragma once
// Moves of one file or one folder between two "file" URIs, done by Windows in one step where
// it can. An overwritten target is never deleted before the move has succeeded: a file is
// replaced in place, an old folder is set aside and put back when the move fails.
#include "tavu/IPathes.h"
#include "tavu/IURI.h"
#include "tavu/P.h"

#include <cstdint>
#include <string>

namespace tavu {
class ICopyProgressListener;
}

namespace tavu::win32 {

class CFileMover {
public:
    explicit CFileMover(P<IPathes> pathes);

    // The listener hears (0, size) before and (size, size) after the move; its answers do not
    // stop a move, which happens in one step. A missing source throws CFileNotFoundError, an
    // empty path CInvalidArgError, a failure CFileError "Error moving file '<source path>' to
    // '<target path>'. (Code: <code>, <text>)".
    void moveFile(const IURI& source, const IURI& target, bool overwrite, ICopyProgressListener* listener);

    // A folder onto itself, into its own tree or onto one of its ancestors throws
    // CInvalidArgError before anything moves. Failures throw CFileError "Error moving folder
    // '<source>' to '<target>'." with the URIs' text; the old target is then as it was.
    void moveFolder(const IURI& source, const IURI& target, bool overwrite);

    // Whether one path is the other or lies in its tree, comparing whole names without regard
    // to case.
    static bool overlaps(const std::wstring& first, const std::wstring& second);

private:
    std::wstring pathOf(const IURI& uri) const;

    P<IPathes> pathes_;
};

} // namespace tavu::win32
