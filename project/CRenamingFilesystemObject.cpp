#include "project/CRenamingFilesystemObject.h"

#include "core/ErrorBoundary.h"

namespace orbx {

IFilesystemObject* CRenamingFilesystemObject::Clone()
{
    return guarded<IFilesystemObject*>(nullptr, [&]() -> IFilesystemObject* {
        return new CRenamingFilesystemObject(name_.get(), inner_.get());
    });
}

} // namespace orbx
