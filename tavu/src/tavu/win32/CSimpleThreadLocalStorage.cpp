#include "tavu/win32/CSimpleThreadLocalStorage.h"

namespace tavu::win32 {

CSimpleThreadLocalStorage::CSimpleThreadLocalStorage() : index_(TlsAlloc()) {}

CSimpleThreadLocalStorage::~CSimpleThreadLocalStorage()
{
    if (index_ != TLS_OUT_OF_INDEXES) TlsFree(index_);
}

void CSimpleThreadLocalStorage::setValue(void* value)
{
    if (index_ != TLS_OUT_OF_INDEXES) TlsSetValue(index_, value);
}

void* CSimpleThreadLocalStorage::getValue()
{
    return index_ == TLS_OUT_OF_INDEXES ? nullptr : TlsGetValue(index_);
}

} // namespace tavu::win32
