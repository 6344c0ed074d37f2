#pragma once
#include "tavu/CObject.h"
#include "tavu/ISignalFactory.h"

namespace tavu::win32 {

class CSignalFactory : public CObject, public virtual ISignalFactory {
public:
    P<ISignal> createSignal() override;
};

} // namespace tavu::win32
