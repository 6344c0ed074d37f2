#pragma once
// A file that some other file system serves, copied into a local folder so that it can be
// used as a file. The copy takes the source's own name made valid for Windows; a name that is
// taken gets a random number put into it.
#include "tavu/IPathes.h"
#include "tavu/IURI.h"
#include "tavu/P.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {
class ICopyProgressListener;
}

namespace tavu::win32 {

class CLocalCopy {
public:
    // Bytes per read of the source.
    static constexpr std::int32_t BlockSize = 65535;
    // Milliseconds between two reads of a source that has no data ready.
    static constexpr std::uint32_t IdlePollMs = 250;
    // Empty reads in a row after which a source that never ends counts as failed.
    static constexpr std::uint32_t MaxIdlePolls = 240;
    // Numbered names tried when the plain one is taken.
    static constexpr std::uint32_t MaxNameAttempts = 100000;

    explicit CLocalCopy(P<IPathes> pathes);

    // Reads the source through the stream manager into a new file of the folder, named after
    // sourceName. The name is made a valid file name ("_" for what Windows does not allow)
    // and used as one name, never parsed as URI text, so the copy always lands in the folder
    // itself. The file is created exclusively: a file of that name, also one made meanwhile,
    // is never replaced. fileProgress hears each block; false stops the copy and gives null,
    // the partial copy staying in place.
    P<IURI> copy(const IURI& folder, const IURI& source, const String& sourceName, ICopyProgressListener* listener);

private:
    P<IPathes> pathes_;
};

} // namespace tavu::win32
