#pragma once
#include "tavu/CObject.h"
#include "tavu/IThreadLocalStorage.h"
#include "tavu/P.h"

namespace tavu {

class CThreadLocalStorageManager;

// One column of the registry's thread-local storage manager. Its owner must not destroy it
// while other threads still use it.
class CThreadLocalStorage : public CObject, public virtual IThreadLocalStorage {
public:
    CThreadLocalStorage();
    ~CThreadLocalStorage() override;
    CThreadLocalStorage(const CThreadLocalStorage&) = delete;
    CThreadLocalStorage& operator=(const CThreadLocalStorage&) = delete;

    void setValue(void* value) override;
    void* getValue() override;
    void setObject(IBase* object) override;
    IBase* getObject() override;

private:
    int slot_;
    P<CThreadLocalStorageManager> manager_;
};

// Hands the first reference of a new storage to `out`.
void createThreadLocalStorage(P<CThreadLocalStorage>& out);

// The registry's storage, which keeps each thread's exception text. The returned pointer is
// the registry's own.
P<CThreadLocalStorage>& getThreadLocalStorage();

} // namespace tavu
