#include "tavu/win32/makeEmptyConstArray.h"

#include "tavu/CConstArray.h"

namespace tavu::win32 {

P<IConstArray> makeEmptyConstArray()
{
    return P<IConstArray>::adopt(new CConstArray);
}

} // namespace tavu::win32
