#pragma once
#include "tavu/CObjectError.h"

namespace tavu {

class CInvalidObjectStateError : public CObjectError {
public:
    CInvalidObjectStateError(const String& stateDescription, IBase* object = nullptr, const std::type_info* type = nullptr);

    String getStateDescription() const { return stateDescription_; }

private:
    String stateDescription_;
};

} // namespace tavu
