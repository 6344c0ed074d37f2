#pragma once
#include "tavu/CObject.h"
#include "tavu/IMutexFactory.h"

namespace tavu::win32 {

class CMutexFactory : public CObject, public virtual IMutexFactory {
public:
    P<IMutex> createMutex() override;
    P<IMutex> createGlobalMutex(const String& name) override;
};

} // namespace tavu::win32
