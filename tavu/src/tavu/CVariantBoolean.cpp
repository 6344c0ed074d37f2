#include "tavu/CVariantBoolean.h"

namespace tavu {

String CVariantBoolean::asString() const { return value_ ? String("true") : String("false"); }

P<IVariant> CVariantBoolean::clone() const { return P<IVariant>::adopt(new CVariantBoolean(value_)); }

} // namespace tavu
