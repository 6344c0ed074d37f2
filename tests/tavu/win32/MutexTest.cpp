#include "tavu/CException.h"
#include "tavu/CObject.h"
#include "tavu/IMutex.h"
#include "tavu/IThread.h"
#include "tavu/IThreadManager.h"
#include "tavu/ISignal.h"
#include "tavu/ISignalFactory.h"
#include "tavu/String.h"
#include "tavu/ThreadRoutine.h"
#include "tavu/mutex.h"
#include "tavu/win32/windowsApi.h"

#include "../helpers/HelperExit.h"
#include "HelperProcess.h"

#include <gtest/gtest.h>

using namespace tavu;

namespace {

constexpr DWORD HelperWaitMs = 30000;

// Takes a mutex on a thread of its own and holds it until told to let go.
class Holder : public CObject {
public:
    explicit Holder(IMutex* mutex) : mutex_(mutex)
    {
        held_ = getSignalFactory()->createSignal();
        letGo_ = getSignalFactory()->createSignal();
        thread_ = getThreadManager()->createThread(ThreadRoutine::bind<&Holder::run>(this));
        held_->wait(-1);
    }
    void letGo() { letGo_->set(); thread_->join(0); }

private:
    void run()
    {
        mutex_->lock();
        held_->set();
        letGo_->wait(-1);
        mutex_->unlock();
    }

    P<IMutex> mutex_;
    P<ISignal> held_;
    P<ISignal> letGo_;
    P<IThread> thread_;
};

// Reports tryLock from another thread.
class Trier : public CObject {
public:
    Trier(IMutex* mutex, std::uint32_t timeoutMs) : mutex_(mutex), timeoutMs_(timeoutMs) {}
    bool tryFromOtherThread()
    {
        getThreadManager()->createThread(ThreadRoutine::bind<&Trier::run>(this))->join(0);
        return result_;
    }
    DWORD elapsedMs = 0;

private:
    void run()
    {
        DWORD start = GetTickCount();
        result_ = mutex_->tryLock(timeoutMs_);
        elapsedMs = GetTickCount() - start;
        if (result_) mutex_->unlock();
    }
    P<IMutex> mutex_;
    std::uint32_t timeoutMs_;
    bool result_ = false;
};

TEST(MutexTest, TryLockOnAMutexHeldElsewhereFailsAtOnce)
{
    P<IMutex> mutex = createMutex();
    P<Holder> holder = P<Holder>::adopt(new Holder(mutex.get()));
    DWORD start = GetTickCount();
    EXPECT_FALSE(mutex->tryLock(5000));
    EXPECT_LT(GetTickCount() - start, 1000u);
    holder->letGo();
    EXPECT_TRUE(mutex->tryLock(0));
    mutex->unlock();
}

TEST(MutexTest, OwnerMayLockAgainAndUnlocksOncePerLock)
{
    P<IMutex> mutex = createMutex();
    P<Trier> trier = P<Trier>::adopt(new Trier(mutex.get(), 0));
    mutex->lock();
    EXPECT_TRUE(mutex->tryLock(5000));
    mutex->unlock();
    EXPECT_FALSE(trier->tryFromOtherThread());
    mutex->unlock();
    EXPECT_TRUE(trier->tryFromOtherThread());
}

TEST(GlobalMutexTest, TwoMutexesOfOneNameInOneProcessExcludeEachOther)
{
    String name(uniqueName(L"mutex").c_str());
    P<IMutex> first = getMutexFactory()->createGlobalMutex(name);
    P<IMutex> second = getMutexFactory()->createGlobalMutex(name);
    P<Holder> holder = P<Holder>::adopt(new Holder(first.get()));
    P<Trier> trier = P<Trier>::adopt(new Trier(second.get(), 100));
    EXPECT_FALSE(trier->tryFromOtherThread());
    EXPECT_GE(trier->elapsedMs, 80u);
    // The holder's own thread is not this one: the named mutex is owned per thread.
    EXPECT_FALSE(second->tryLock(0));
    holder->letGo();
    EXPECT_TRUE(second->tryLock(0));
    EXPECT_TRUE(first->tryLock(0));
    first->unlock();
    second->unlock();
}

TEST(GlobalMutexTest, MutexHeldByAnotherProcessExcludesThisOne)
{
    std::wstring mutexName = uniqueName(L"shared");
    NamedEvent held(L"held");
    NamedEvent release(L"release");
    HelperProcess helper(L"hold " + mutexName + L" " + held.name() + L" " + release.name());
    ASSERT_TRUE(helper.started());
    ASSERT_EQ(WaitForSingleObject(held.handle(), HelperWaitMs), WAIT_OBJECT_0);

    P<IMutex> mutex = getMutexFactory()->createGlobalMutex(String(mutexName.c_str()));
    DWORD start = GetTickCount();
    EXPECT_FALSE(mutex->tryLock(100));
    EXPECT_GE(GetTickCount() - start, 80u);

    SetEvent(release.handle());
    EXPECT_EQ(helper.wait(HelperWaitMs), static_cast<int>(HelperExit::ok));
    EXPECT_TRUE(mutex->tryLock(5000));
    mutex->unlock();
}

TEST(GlobalMutexTest, MutexOfAProcessThatEndedHoldingItIsTakenOver)
{
    std::wstring mutexName = uniqueName(L"abandoned");
    NamedEvent held(L"held");
    HelperProcess helper(L"abandon " + mutexName + L" " + held.name());
    ASSERT_TRUE(helper.started());
    ASSERT_EQ(WaitForSingleObject(held.handle(), HelperWaitMs), WAIT_OBJECT_0);
    ASSERT_EQ(helper.wait(HelperWaitMs), static_cast<int>(HelperExit::ok));

    P<IMutex> mutex = getMutexFactory()->createGlobalMutex(String(mutexName.c_str()));
    EXPECT_TRUE(mutex->tryLock(5000));
    mutex->unlock();
    mutex->lock();
    mutex->unlock();
}

TEST(GlobalMutexTest, NameTheSystemRefusesThrows)
{
    // A backslash names a kernel namespace; this one does not exist.
    try {
        getMutexFactory()->createGlobalMutex(String("NoSuchNamespace\\mutex"));
        FAIL() << "no exception";
    } catch (const CException& e) {
        EXPECT_STREQ(e.what(), "Error createing global mutex NoSuchNamespace\\mutex");
    }
}

} // namespace
