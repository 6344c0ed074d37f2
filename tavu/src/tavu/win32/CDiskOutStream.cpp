#include "tavu/win32/CDiskOutStream.h"

namespace tavu::win32 {

CDiskOutStream::CDiskOutStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose)
    : stream_(uri, share, creation, DiskAccess::write, deleteOnClose)
{
}

} // namespace tavu::win32
