#pragma once
#include "tavu/CFileTimes.h"

namespace tavu {
class IURI;
}

namespace tavu::win32 {

// The times of a file of the local file system, read once at construction and shown without
// zone conversion. A file that cannot be opened for reading (missing, locked without read
// sharing, no right to read) or whose times cannot be read gives three times of 0; only the
// path service's errors pass through.
class CFileTimes : public tavu::CFileTimes {
public:
    explicit CFileTimes(const IURI& uri);

private:
    struct Times {
        std::int64_t creation = 0;
        std::int64_t lastAccess = 0;
        std::int64_t lastWrite = 0;
    };
    explicit CFileTimes(const Times& times);
    static Times read(const IURI& uri);
};

} // namespace tavu::win32
