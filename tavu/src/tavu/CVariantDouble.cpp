#include "tavu/CVariantDouble.h"

#include "tavu/numberConv.h"

namespace tavu {

String CVariantDouble::asString() const { return tavu::toString(value_); }

P<IVariant> CVariantDouble::clone() const { return P<IVariant>::adopt(new CVariantDouble(value_)); }

} // namespace tavu
