#include "tavu/CEmptyEnum.h"

#include "tavu/CEndOfEnumError.h"

namespace tavu {

PC<IBase> CEmptyEnum::nextConstElement()
{
    throw CEndOfEnumError(this, nullptr);
}

P<IBase> CEmptyEnum::nextElement()
{
    throw CEndOfEnumError(this, nullptr);
}

P<IEnum> makeEmptyEnum()
{
    return P<IEnum>::adopt(new CEmptyEnum());
}

} // namespace tavu
