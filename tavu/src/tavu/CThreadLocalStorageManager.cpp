#include "tavu/CThreadLocalStorageManager.h"

#include "tavu/CGlobalObjFactory.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/IMutex.h"
#include "tavu/ISimpleThreadLocalStorage.h"
#include "tavu/ISimpleThreadLocalStorageFactory.h"
#include "tavu/IThreadManager.h"
#include "tavu/String.h"
#include "tavu/mutex.h"

#include <memory>

namespace tavu {

CThreadLocalStorageManager::CThreadLocalStorageManager()
{
    platformSlot_ = getSimpleThreadLocalStorageFactory()->create();
    mutex_ = createMutex();
    threadManager_ = getThreadManager();
}

CThreadLocalStorageManager::~CThreadLocalStorageManager()
{
    while (ThreadRecord* record = threads_) {
        threads_ = record->next;
        destroyRecord(record);
    }
    threadManager_.reset();
    mutex_.reset();
    platformSlot_.reset();
}

int CThreadLocalStorageManager::allocateSlot()
{
    MutexLock hold(mutex_.get());
    return slotCount_++;
}

void CThreadLocalStorageManager::freeSlot(int slot)
{
    MutexLock hold(mutex_.get());
    if (slot < 0 || slot >= slotCount_) return;
    for (ThreadRecord* record = threads_; record; record = record->next) {
        if (static_cast<int>(record->entries.size()) <= slot) continue;
        Entry& entry = record->entries[static_cast<std::size_t>(slot)];
        IBase* object = entry.object;
        entry = Entry{};
        if (object) object->release();
    }
    if (slot == slotCount_ - 1) {
        slotCount_ = slot;
        while (slotCount_ > 0 && slotCount_ - 1 < static_cast<int>(freeMarks_.size())
               && freeMarks_[static_cast<std::size_t>(slotCount_ - 1)]) {
            freeMarks_[static_cast<std::size_t>(slotCount_ - 1)] = 0;
            --slotCount_;
        }
        return;
    }
    if (static_cast<int>(freeMarks_.size()) <= slot) freeMarks_.resize(static_cast<std::size_t>(slotCount_), 0);
    freeMarks_[static_cast<std::size_t>(slot)] = 1;
}

int CThreadLocalStorageManager::getSlotCount() const
{
    MutexLock hold(mutex_.get());
    return slotCount_;
}

void* CThreadLocalStorageManager::getValue(int slot)
{
    auto* record = static_cast<ThreadRecord*>(platformSlot_->getValue());
    if (!record || slot < 0 || slot >= static_cast<int>(record->entries.size())) return nullptr;
    return record->entries[static_cast<std::size_t>(slot)].value;
}

IBase* CThreadLocalStorageManager::getObject(int slot)
{
    auto* record = static_cast<ThreadRecord*>(platformSlot_->getValue());
    if (!record || slot < 0 || slot >= static_cast<int>(record->entries.size())) return nullptr;
    return record->entries[static_cast<std::size_t>(slot)].object;
}

void CThreadLocalStorageManager::setValue(int slot, void* value)
{
    ThreadRecord* record = getThreadRecord(slot);
    record->entries[static_cast<std::size_t>(slot)].value = value;
}

void CThreadLocalStorageManager::setObject(int slot, IBase* object)
{
    ThreadRecord* record = getThreadRecord(slot);
    Entry& entry = record->entries[static_cast<std::size_t>(slot)];
    // The new reference first: storing the object already held must not destroy it.
    if (object) object->addRef();
    IBase* old = entry.object;
    entry.object = object;
    if (old) old->release();
}

void CThreadLocalStorageManager::threadEnded(std::uint64_t threadId)
{
    std::uint64_t current = threadManager_->getCurrentThreadId();
    if (threadId == CurrentThread) threadId = current;
    MutexLock hold(mutex_.get());
    if (threadId == current) platformSlot_->setValue(nullptr);
    removeRecord(threadId);
}

CThreadLocalStorageManager::ThreadRecord* CThreadLocalStorageManager::getThreadRecord(int slot)
{
    if (slot < 0) throw CInvalidArgError(String("slot"), String("CThreadLocalStorageManager::getThreadRecord"), this, nullptr);
    auto* record = static_cast<ThreadRecord*>(platformSlot_->getValue());
    if (!record) {
        auto made = std::make_unique<ThreadRecord>();
        made->threadId = threadManager_->getCurrentThreadId();
        MutexLock hold(mutex_.get());
        // Left behind by an earlier thread of the same id that ended without threadEnded.
        removeRecord(made->threadId);
        made->next = threads_;
        threads_ = made.get();
        record = made.release();
        platformSlot_->setValue(record);
    }
    if (slot >= static_cast<int>(record->entries.size())) {
        MutexLock hold(mutex_.get());
        if (slot >= slotCount_) {
            // Not a column of this manager: growing to it would let a stale index write
            // past every other thread's table.
            throw CInvalidArgError(String("slot"), String("CThreadLocalStorageManager::getThreadRecord"), this, nullptr);
        }
        record->entries.resize(static_cast<std::size_t>(slotCount_));
    }
    return record;
}

void CThreadLocalStorageManager::removeRecord(std::uint64_t threadId)
{
    for (ThreadRecord** link = &threads_; *link; link = &(*link)->next) {
        if ((*link)->threadId != threadId) continue;
        ThreadRecord* record = *link;
        *link = record->next;
        destroyRecord(record);
        return;
    }
}

void CThreadLocalStorageManager::destroyRecord(ThreadRecord* record)
{
    for (Entry& entry : record->entries) {
        IBase* object = entry.object;
        entry.object = nullptr;
        if (object) object->release();
    }
    delete record;
}

void createThreadLocalStorageManager(P<CThreadLocalStorageManager>& out)
{
    out = P<CThreadLocalStorageManager>::adopt(new CThreadLocalStorageManager);
}

P<CThreadLocalStorageManager>& getThreadLocalStorageManager()
{
    static const char key = 0;
    return CGlobalObjFactory::access<CThreadLocalStorageManager>(&key, createThreadLocalStorageManager);
}

} // namespace tavu
