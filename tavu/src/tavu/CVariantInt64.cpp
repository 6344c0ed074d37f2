#include "tavu/CVariantInt64.h"

#include "tavu/numberConv.h"

namespace tavu {

String CVariantInt64::asString() const { return tavu::toString(value_); }

P<IVariant> CVariantInt64::clone() const { return P<IVariant>::adopt(new CVariantInt64(value_)); }

} // namespace tavu
