#pragma once
// Per-thread values without using up the platform's scarce thread-local slots: one platform
// slot holds each thread's record, and the record holds a table of entries, one column per
// CThreadLocalStorage. Gets and sets of a thread's own entries take no lock.
#include "tavu/CObject.h"
#include "tavu/P.h"

#include <cstdint>
#include <vector>

namespace tavu {

class IMutex;
class ISimpleThreadLocalStorage;
class IThreadManager;

class CThreadLocalStorageManager : public CObject {
public:
    // Stands for the calling thread in threadEnded.
    static constexpr std::uint64_t CurrentThread = ~std::uint64_t{0};

    CThreadLocalStorageManager();
    ~CThreadLocalStorageManager() override;
    CThreadLocalStorageManager(const CThreadLocalStorageManager&) = delete;
    CThreadLocalStorageManager& operator=(const CThreadLocalStorageManager&) = delete;

    // The next free column. A freed column below the highest one in use is not handed out
    // again until every column above it has been freed too.
    int allocateSlot();
    // Releases the objects that every thread holds in the column.
    void freeSlot(int slot);
    int getSlotCount() const;

    // Null when the calling thread set nothing in the column; never makes a record.
    void* getValue(int slot);
    IBase* getObject(int slot);
    void setValue(int slot, void* value);
    void setObject(int slot, IBase* object);

    // Releases every entry of the thread. For the calling thread (CurrentThread or its own
    // id) the platform slot is cleared too, so a later use in the same thread starts afresh
    // instead of reaching the freed record.
    void threadEnded(std::uint64_t threadId);

private:
    struct Entry {
        void* value = nullptr;
        IBase* object = nullptr;  // one reference
    };
    struct ThreadRecord {
        std::uint64_t threadId = 0;
        std::vector<Entry> entries;
        ThreadRecord* next = nullptr;
    };

    ThreadRecord* getThreadRecord(int slot);
    // Unlinks and destroys the first record of the thread; under the lock.
    void removeRecord(std::uint64_t threadId);
    static void destroyRecord(ThreadRecord* record);

    P<ISimpleThreadLocalStorage> platformSlot_;
    P<IMutex> mutex_;
    P<IThreadManager> threadManager_;
    ThreadRecord* threads_ = nullptr;
    int slotCount_ = 0;
    std::vector<std::uint8_t> freeMarks_;
};

// Hands the first reference of a new manager to `out`.
void createThreadLocalStorageManager(P<CThreadLocalStorageManager>& out);

// The registry's manager, made on first use. The returned pointer is the registry's own.
P<CThreadLocalStorageManager>& getThreadLocalStorageManager();

} // namespace tavu
