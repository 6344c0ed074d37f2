#pragma once
// The storage of the constant arrays: the templates of WArray over pointers to constant
// objects.
#include "tavu/WArray.h"

namespace tavu {

using ConstArrayStorage = TCleaningSimpleArray<PC<IBase>>;

extern template class TSimpleArray<PC<IBase>>;
extern template class TCleaningSimpleArray<PC<IBase>>;

} // namespace tavu
