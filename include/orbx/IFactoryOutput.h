#pragma once
// An object made by an IFactory, which it can name.
#include "orbx/IInterface.h"

namespace orbx {

class IFactory;

class IFactoryOutput : public IInterface {
public:
    virtual IFactory* GetFactory() = 0;                                      // slot 3, referenced

protected:
    ~IFactoryOutput() = default;
};

} // namespace orbx
