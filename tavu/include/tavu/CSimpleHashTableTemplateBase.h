#pragma once
#include "tavu/CObject.h"

namespace tavu {

// The common base of the hash table templates.
class CSimpleHashTableTemplateBase : public CObject {};

} // namespace tavu
