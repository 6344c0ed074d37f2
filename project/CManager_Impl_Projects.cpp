// The manager's slots of the project layer.
#include "core/CManager_Impl.h"

#include "project/CDProjectFactory.h"

namespace orbx {

ICDProject* CManager_Impl::CreateCDProject()
{
    return CreateCDProjectObject(this);
}

} // namespace orbx
