// The writer's node factories; the nodes take their entry kind from the revision.
#include "fs/udf/CDirectoryNode.h"
#include "fs/udf/UdfVolumeWriter.h"

#include <new>

namespace fs::udf {

CFileNode* UdfVolumeWriter::CreateFile()
{
    return new (std::nothrow) CFileNode(this);
}

CDirectoryNode* UdfVolumeWriter::CreateDirectory()
{
    return new (std::nothrow) CDirectoryNode(this);
}

} // namespace fs::udf
