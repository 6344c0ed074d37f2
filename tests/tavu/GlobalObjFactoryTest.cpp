#include "tavu/CError.h"
#include "tavu/CGlobalObjFactory.h"
#include "tavu/CObject.h"
#include "tavu/CThreadLocalStorage.h"
#include "tavu/CThreadLocalStorageManager.h"
#include "tavu/IMutex.h"
#include "tavu/ISignal.h"
#include "tavu/ISignalFactory.h"
#include "tavu/ISimpleThreadLocalStorageFactory.h"
#include "tavu/IThread.h"
#include "tavu/IThreadManager.h"
#include "tavu/String.h"
#include "tavu/ThreadRoutine.h"
#include "tavu/mutex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavu;

namespace {

// Records the order in which the singletons of a test registry die.
std::vector<std::string> g_destroyed;

class Named : public CObject {
public:
    explicit Named(std::string name) : name_(std::move(name)) {}
    ~Named() override { g_destroyed.push_back(name_); }
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// The test registry the creators below reach for nested creation.
CGlobalObjFactory* g_registry = nullptr;
const char g_keyA = 0, g_keyB = 0, g_keyC = 0, g_keyInner = 0;

void createA(P<Named>& out) { out = P<Named>::adopt(new Named("A")); }
void createInner(P<Named>& out) { out = P<Named>::adopt(new Named("inner")); }
void createB(P<Named>& out)
{
    g_registry->getOrCreate<Named>(&g_keyInner, createInner);
    out = P<Named>::adopt(new Named("B"));
}
void createC(P<Named>& out) { out = P<Named>::adopt(new Named("C")); }

TEST(GlobalObjFactoryTest, SingletonsDieNewestFirstAndInnerOnesAfterTheirCreator)
{
    g_destroyed.clear();
    P<CGlobalObjFactory> registry = P<CGlobalObjFactory>::adopt(new CGlobalObjFactory);
    g_registry = registry.get();
    EXPECT_EQ(registry->getOrCreate<Named>(&g_keyA, createA)->name(), "A");
    EXPECT_EQ(registry->getOrCreate<Named>(&g_keyB, createB)->name(), "B");
    EXPECT_EQ(registry->getOrCreate<Named>(&g_keyC, createC)->name(), "C");
    EXPECT_TRUE(g_destroyed.empty());
    g_registry = nullptr;
    registry.reset();
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"C", "B", "inner", "A"}));
}

TEST(GlobalObjFactoryTest, KeysOfOneTypeHoldDistinctObjectsThatOutliveTheCallersCopies)
{
    g_destroyed.clear();
    P<CGlobalObjFactory> registry = P<CGlobalObjFactory>::adopt(new CGlobalObjFactory);
    P<Named>& a = registry->getOrCreate<Named>(&g_keyA, createA);
    P<Named>& c = registry->getOrCreate<Named>(&g_keyC, createA);
    EXPECT_NE(a.get(), c.get());
    EXPECT_EQ(&registry->getOrCreate<Named>(&g_keyA, createC), &a);
    {
        P<Named> copy = a;
        EXPECT_EQ(a->referenceCount(), 2);
    }
    EXPECT_EQ(a->referenceCount(), 1);
    EXPECT_TRUE(g_destroyed.empty());
    registry.reset();
    EXPECT_EQ(g_destroyed.size(), 2u);
}

int g_failingRuns = 0;
void createFailing(P<Named>&)
{
    ++g_failingRuns;
    throw CError(String("creator failed"), String());
}

TEST(GlobalObjFactoryTest, ThrowingCreatorRegistersNothingAndIsRunAgain)
{
    g_failingRuns = 0;
    P<CGlobalObjFactory> registry = P<CGlobalObjFactory>::adopt(new CGlobalObjFactory);
    EXPECT_THROW(registry->getOrCreate<Named>(&g_keyA, createFailing), CError);
    EXPECT_THROW(registry->getOrCreate<Named>(&g_keyA, createFailing), CError);
    EXPECT_EQ(g_failingRuns, 2);
    EXPECT_EQ(registry->getOrCreate<Named>(&g_keyA, createA)->name(), "A");
    g_destroyed.clear();
}

// Two threads wait for one start signal, then ask for the same missing singleton.
int g_slowRuns = 0;
void createSlowly(P<Named>& out)
{
    ++g_slowRuns;
    // Long enough for the other thread to arrive while the creator runs.
    for (int i = 0; i < 20; ++i) getThreadManager()->yield(true);
    out = P<Named>::adopt(new Named("slow"));
}

struct Asker : public CObject {
    CGlobalObjFactory* registry = nullptr;
    ISignal* start = nullptr;
    Named* got = nullptr;
    void run()
    {
        start->wait(-1);
        got = registry->getOrCreate<Named>(&g_keyA, createSlowly).get();
    }
};

TEST(GlobalObjFactoryTest, TwoThreadsAskingAtOnceRunTheCreatorOnce)
{
    for (int round = 0; round < 5; ++round) {
        g_slowRuns = 0;
        P<CGlobalObjFactory> registry = P<CGlobalObjFactory>::adopt(new CGlobalObjFactory);
        P<ISignal> start = getSignalFactory()->createSignal();
        P<Asker> first = P<Asker>::adopt(new Asker);
        P<Asker> second = P<Asker>::adopt(new Asker);
        for (Asker* asker : {first.get(), second.get()}) {
            asker->registry = registry.get();
            asker->start = start.get();
        }
        P<IThread> t1 = getThreadManager()->createThread(ThreadRoutine::bind<&Asker::run>(first.get()));
        P<IThread> t2 = getThreadManager()->createThread(ThreadRoutine::bind<&Asker::run>(second.get()));
        start->set();
        t1->join(0);
        t2->join(0);
        EXPECT_EQ(g_slowRuns, 1);
        ASSERT_NE(first->got, nullptr);
        EXPECT_EQ(first->got, second->got);
    }
    g_destroyed.clear();
}

TEST(GlobalObjFactoryTest, ProcessRegistryIsReadyAndItsAccessorsAnswerTheSameObject)
{
    CGlobalObjFactory::Holder& holder = CGlobalObjFactory::instance();
    EXPECT_TRUE(holder.isReady());
    EXPECT_EQ(holder.ready[0], 0x3D92A405u);
    EXPECT_EQ(holder.ready[1], 0x73DF5089u);
    EXPECT_EQ(holder.busy[0], 0x4EA3B516u);
    EXPECT_EQ(holder.busy[1], 0x84E0619Au);
    EXPECT_NE(holder.factory, nullptr);

    EXPECT_EQ(getSignalFactory().get(), getSignalFactory().get());
    EXPECT_EQ(getThreadManager().get(), getThreadManager().get());
    EXPECT_EQ(getSimpleThreadLocalStorageFactory().get(), getSimpleThreadLocalStorageFactory().get());
    EXPECT_EQ(getThreadLocalStorageManager().get(), getThreadLocalStorageManager().get());
    EXPECT_EQ(getThreadLocalStorage().get(), getThreadLocalStorage().get());
    EXPECT_NE(getSignalFactory().get(), nullptr);
}

TEST(GlobalObjFactoryTest, ProcessWideLocksStandOutsideTheRegistry)
{
    EXPECT_EQ(getMutexFactory().get(), getMutexFactory().get());
    EXPECT_EQ(getGlobalMutex().get(), getGlobalMutex().get());
    P<IMutex> a = createMutex();
    P<IMutex> b = createMutex();
    EXPECT_NE(a.get(), b.get());
    EXPECT_NE(a.get(), getGlobalMutex().get());
}

} // namespace
