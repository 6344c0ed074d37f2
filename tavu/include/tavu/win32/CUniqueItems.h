#pragma once
// Files and folders under names nobody else uses at the moment: a prefix, eight hexadecimal
// digits of a random number and a suffix. A file is claimed by creating it exclusively, a
// folder by creating it with the fail-if-it-exists rule; a clash draws a new number.
#include "tavu/IArray.h"
#include "tavu/IPathes.h"
#include "tavu/IURI.h"
#include "tavu/P.h"
#include "tavu/String.h"
#include "tavu/win32/CFileOperations.h"

#include <cstdint>

namespace tavu::win32 {

class CUniqueItems {
public:
    // Attempts before giving up; the error then carries the text of the last failure.
    static constexpr std::uint32_t MaxAttempts = 10000;

    explicit CUniqueItems(P<IPathes> pathes);

    // A new empty file in the folder, which is made first when it is missing.
    P<IURI> createUniqueFile(const IURI& folder, const String& prefix, const String& suffix);
    // A new folder in the folder, made with its missing parents.
    P<IURI> createUniqueFolder(const IURI& folder, const String& prefix, const String& suffix);

    // A new file in the temporary folder, remembered in `remembered` for deleteTempFiles.
    P<IURI> createTempFile(IArray& remembered, const String& prefix, const String& suffix);
    P<IURI> createTempFolder(const String& prefix, const String& suffix);
    // Deletes the remembered files that still exist and forgets them all. An error ends the
    // walk and leaves the list as it was, so a later call tries again.
    void deleteTempFiles(IArray& remembered);

private:
    P<IURI> candidate(const IURI& folder, const String& format, const String& prefix, const String& suffix);

    P<IPathes> pathes_;
    CFileOperations operations_;
};

} // namespace tavu::win32
