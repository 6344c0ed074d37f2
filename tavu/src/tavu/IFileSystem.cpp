#include "tavu/IFileSystem.h"

#include "tavu/CMethodNotImplementedError.h"

namespace tavu {

bool IFileSystem::copyFile(const IURI&, const IURI&, bool, ICopyProgressListener*)
{
    throw CMethodNotImplementedError(String("IFileSystem::copyFile"), this);
}

} // namespace tavu
