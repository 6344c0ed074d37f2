#include "tavu/CMultiEnum.h"

namespace tavu {

PC<IBase> CMultiEnum::nextConstElement()
{
    return PC<IBase>(nextElement().get());
}

P<IBase> CMultiEnum::nextElement()
{
    return nextSource().nextElement();
}

} // namespace tavu
