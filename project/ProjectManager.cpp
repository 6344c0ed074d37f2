#include "project/ProjectManager.h"

namespace orbx {

IManager*& ProjectManager()
{
    static IManager* manager = nullptr;
    return manager;
}

} // namespace orbx
