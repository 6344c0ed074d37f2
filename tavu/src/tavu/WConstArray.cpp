#include "tavu/WConstArray.h"

namespace tavu {

template class TSimpleArray<PC<IBase>>;
template class TCleaningSimpleArray<PC<IBase>>;

} // namespace tavu
