#include "tavu/CThreadLocalStorage.h"

#include "tavu/CGlobalObjFactory.h"
#include "tavu/CThreadLocalStorageManager.h"

namespace tavu {

CThreadLocalStorage::CThreadLocalStorage() : slot_(0), manager_(getThreadLocalStorageManager())
{
    slot_ = manager_->allocateSlot();
}

CThreadLocalStorage::~CThreadLocalStorage()
{
    manager_->freeSlot(slot_);
}

void CThreadLocalStorage::setValue(void* value)
{
    manager_->setValue(slot_, value);
}

void* CThreadLocalStorage::getValue()
{
    return manager_->getValue(slot_);
}

void CThreadLocalStorage::setObject(IBase* object)
{
    manager_->setObject(slot_, object);
}

IBase* CThreadLocalStorage::getObject()
{
    return manager_->getObject(slot_);
}

void createThreadLocalStorage(P<CThreadLocalStorage>& out)
{
    out = P<CThreadLocalStorage>::adopt(new CThreadLocalStorage);
}

P<CThreadLocalStorage>& getThreadLocalStorage()
{
    static const char key = 0;
    return CGlobalObjFactory::access<CThreadLocalStorage>(&key, createThreadLocalStorage);
}

} // namespace tavu
