#include "tavu/CVariantNull.h"

namespace tavu {

String CVariantNull::asString() const { return String("null"); }

P<IVariant> CVariantNull::clone() const { return P<IVariant>::adopt(new CVariantNull); }

} // namespace tavu
