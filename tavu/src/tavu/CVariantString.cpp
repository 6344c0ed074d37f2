#include "tavu/CVariantString.h"

namespace tavu {

String CVariantString::asString() const { return value_; }

P<IVariant> CVariantString::clone() const { return P<IVariant>::adopt(new CVariantString(value_)); }

} // namespace tavu
