#include "tavu/CConstMultiEnum.h"

namespace tavu {

PC<IBase> CConstMultiEnum::nextConstElement()
{
    return nextSource().nextConstElement();
}

} // namespace tavu
