#include "tavu/CInvalidArgError.h"
#include "tavu/CObject.h"
#include "tavu/CThreadLocalStorage.h"
#include "tavu/CThreadLocalStorageManager.h"
#include "tavu/IThread.h"
#include "tavu/IThreadManager.h"
#include "tavu/P.h"
#include "tavu/cast.h"
#include "tavu/ThreadRoutine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace tavu;

namespace {

class Counted : public CObject {};

P<CThreadLocalStorageManager> freshManager()
{
    P<CThreadLocalStorageManager> manager;
    createThreadLocalStorageManager(manager);
    return manager;
}

// Runs `body` on a thread of its own and waits for it to end.
template <class F> void onOtherThread(F body)
{
    struct Runner : public CObject {
        F body;
        explicit Runner(F b) : body(std::move(b)) {}
        void run() { body(); }
    };
    P<Runner> runner = P<Runner>::adopt(new Runner(std::move(body)));
    getThreadManager()->createThread(ThreadRoutine::bind<&Runner::run>(runner.get()))->join(0);
}

TEST(ThreadLocalStorageTest, FreedSlotsBelowTheTopAreMarkedUntilTheTopGoes)
{
    P<CThreadLocalStorageManager> manager = freshManager();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(manager->allocateSlot(), i);
    manager->freeSlot(1);
    manager->freeSlot(2);
    EXPECT_EQ(manager->getSlotCount(), 4);
    manager->freeSlot(3);
    EXPECT_EQ(manager->getSlotCount(), 1);
    EXPECT_EQ(manager->allocateSlot(), 1);
    EXPECT_EQ(manager->allocateSlot(), 2);

    P<CThreadLocalStorageManager> single = freshManager();
    single->allocateSlot();
    single->freeSlot(0);
    EXPECT_EQ(single->getSlotCount(), 0);
}

TEST(ThreadLocalStorageTest, FreeingEverySlotInAnyOrderEndsAtZero)
{
    std::vector<int> order = {0, 1, 2, 3, 4};
    do {
        P<CThreadLocalStorageManager> manager = freshManager();
        for (std::size_t i = 0; i < order.size(); ++i) manager->allocateSlot();
        for (int slot : order) manager->freeSlot(slot);
        EXPECT_EQ(manager->getSlotCount(), 0);
        // No mark is left behind: the slots come back in order.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(manager->allocateSlot(), i);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(ThreadLocalStorageTest, ValuesBelongToTheirThread)
{
    P<CThreadLocalStorage> storage = P<CThreadLocalStorage>::adopt(new CThreadLocalStorage);
    int here = 0;
    EXPECT_EQ(storage->getValue(), nullptr);
    EXPECT_EQ(storage->getObject(), nullptr);
    storage->setValue(&here);
    void* seenThere = &here;
    onOtherThread([&] { seenThere = storage->getValue(); });
    EXPECT_EQ(seenThere, nullptr);
    EXPECT_EQ(storage->getValue(), &here);
}

TEST(ThreadLocalStorageTest, StoredObjectIsHeldAndBorrowed)
{
    P<CThreadLocalStorage> storage = P<CThreadLocalStorage>::adopt(new CThreadLocalStorage);
    P<Counted> object = P<Counted>::adopt(new Counted);
    storage->setObject(object.get());
    EXPECT_EQ(object->referenceCount(), 2);
    EXPECT_EQ(storage->getObject(), static_cast<IBase*>(object.get()));
    EXPECT_EQ(object->referenceCount(), 2);

    // Storing what is already stored must not drop its last reference first.
    IBase* raw = object.get();
    object.reset();
    storage->setObject(raw);
    EXPECT_EQ(dynamicCast<Counted>(storage->getObject())->referenceCount(), 1);
    object = dynamicCast<Counted>(storage->getObject());
    storage->setObject(nullptr);
    EXPECT_EQ(object->referenceCount(), 1);
    EXPECT_EQ(storage->getObject(), nullptr);
}

TEST(ThreadLocalStorageTest, StorageMadeLaterGrowsTheThreadsTable)
{
    P<CThreadLocalStorage> early = P<CThreadLocalStorage>::adopt(new CThreadLocalStorage);
    int a = 0, b = 0;
    early->setValue(&a);
    P<CThreadLocalStorage> later = P<CThreadLocalStorage>::adopt(new CThreadLocalStorage);
    EXPECT_EQ(later->getValue(), nullptr);
    later->setValue(&b);
    EXPECT_EQ(early->getValue(), &a);
    EXPECT_EQ(later->getValue(), &b);
}

TEST(ThreadLocalStorageTest, FreeingASlotReleasesEveryThreadsObject)
{
    P<Counted> object = P<Counted>::adopt(new Counted);
    P<CThreadLocalStorage> storage = P<CThreadLocalStorage>::adopt(new CThreadLocalStorage);
    storage->setObject(object.get());
    EXPECT_EQ(object->referenceCount(), 2);
    storage.reset();
    EXPECT_EQ(object->referenceCount(), 1);
}

TEST(ThreadLocalStorageTest, ThreadsValuesAreReleasedWhenItEnds)
{
    P<Counted> object = P<Counted>::adopt(new Counted);
    P<CThreadLocalStorage> storage = P<CThreadLocalStorage>::adopt(new CThreadLocalStorage);
    std::int32_t whileRunning = 0;
    onOtherThread([&] {
        storage->setObject(object.get());
        whileRunning = object->referenceCount();
    });
    EXPECT_EQ(whileRunning, 2);
    EXPECT_EQ(object->referenceCount(), 1);
}

TEST(ThreadLocalStorageTest, ThreadEndedClearsTheCallingThreadsSlot)
{
    P<CThreadLocalStorageManager> manager = freshManager();
    int slot = manager->allocateSlot();
    P<Counted> object = P<Counted>::adopt(new Counted);
    int value = 0;
    void* afterEnd = &value;
    IBase* objectAfterEnd = object.get();
    void* afterReuse = nullptr;
    onOtherThread([&] {
        manager->setValue(slot, &value);
        manager->setObject(slot, object.get());
        manager->threadEnded(CThreadLocalStorageManager::CurrentThread);
        afterEnd = manager->getValue(slot);
        objectAfterEnd = manager->getObject(slot);
        // A later use in the same thread starts a new record.
        manager->setValue(slot, &value);
        afterReuse = manager->getValue(slot);
        manager->threadEnded(getThreadManager()->getCurrentThreadId());
    });
    EXPECT_EQ(afterEnd, nullptr);
    EXPECT_EQ(objectAfterEnd, nullptr);
    EXPECT_EQ(afterReuse, &value);
    EXPECT_EQ(object->referenceCount(), 1);
}

TEST(ThreadLocalStorageTest, SlotThatWasNeverAllocatedIsRejected)
{
    P<CThreadLocalStorageManager> manager = freshManager();
    int value = 0;
    EXPECT_THROW(manager->setValue(0, &value), CInvalidArgError);
    int slot = manager->allocateSlot();
    EXPECT_THROW(manager->setValue(slot + 1, &value), CInvalidArgError);
    EXPECT_THROW(manager->setObject(-1, nullptr), CInvalidArgError);
    EXPECT_EQ(manager->getValue(slot + 1), nullptr);
    EXPECT_EQ(manager->getValue(-1), nullptr);
    manager->setValue(slot, &value);
    EXPECT_EQ(manager->getValue(slot), &value);
    manager->threadEnded(CThreadLocalStorageManager::CurrentThread);
}

TEST(ThreadLocalStorageTest, ThreadEndedForAThreadWithoutRecordChangesNothing)
{
    P<CThreadLocalStorageManager> manager = freshManager();
    int slot = manager->allocateSlot();
    int value = 0;
    manager->setValue(slot, &value);
    manager->threadEnded(0x12345678u);
    EXPECT_EQ(manager->getValue(slot), &value);
    manager->threadEnded(CThreadLocalStorageManager::CurrentThread);
}

} // namespace
