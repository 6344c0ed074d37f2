#include "tavu/win32/CDiskInStream.h"

namespace tavu::win32 {

CDiskInStream::CDiskInStream(const IURI& uri, ShareMode share)
    : stream_(uri, share, CreationMode::OpenExisting, DiskAccess::read, false)
{
}

} // namespace tavu::win32
