#pragma once
#include "tavu/CObjectError.h"

namespace tavu {

class CInvalidArgError : public CObjectError {
public:
    CInvalidArgError(const String& argumentName, const String& methodName, IBase* object = nullptr,
                     const std::type_info* type = nullptr);

    String getMethodName() const { return methodName_; }
    String getArgumentName() const { return argumentName_; }

private:
    String methodName_;
    String argumentName_;
};

} // namespace tavu
