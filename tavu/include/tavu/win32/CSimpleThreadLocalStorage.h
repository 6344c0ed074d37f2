#pragma once
#include "tavu/CObject.h"
#include "tavu/ISimpleThreadLocalStorage.h"
#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

// One platform thread-local index, allocated at construction and freed at destruction. When
// the platform has none left, getValue answers null and setValue has no effect.
class CSimpleThreadLocalStorage : public CObject, public virtual ISimpleThreadLocalStorage {
public:
    CSimpleThreadLocalStorage();
    ~CSimpleThreadLocalStorage() override;
    CSimpleThreadLocalStorage(const CSimpleThreadLocalStorage&) = delete;
    CSimpleThreadLocalStorage& operator=(const CSimpleThreadLocalStorage&) = delete;

    void setValue(void* value) override;
    void* getValue() override;

private:
    DWORD index_;
};

} // namespace tavu::win32
