#pragma once
#include "tavu/CObjectError.h"

namespace tavu {

class CMethodNotImplementedError : public CObjectError {
public:
    CMethodNotImplementedError(const String& methodName, IBase* object = nullptr, const std::type_info* type = nullptr);

    String getMethodName() const { return methodName_; }

private:
    String methodName_;
};

} // namespace tavu
