#include "tavu/CObject.h"
#include "tavu/ISignal.h"
#include "tavu/ISignalFactory.h"
#include "tavu/IThread.h"
#include "tavu/IThreadManager.h"
#include "tavu/ThreadRoutine.h"
#include "tavu/win32/windowsApi.h"

#include <gtest/gtest.h>

using namespace tavu;

namespace {

class Setter : public CObject {
public:
    P<ISignal> started = getSignalFactory()->createSignal();
    P<ISignal> target = getSignalFactory()->createSignal();
    void run()
    {
        started->set();
        getThreadManager()->yield(true);
        target->set();
    }
};

TEST(SignalTest, StaysSetForEveryWaiterUntilReset)
{
    P<ISignal> signal = getSignalFactory()->createSignal();
    EXPECT_FALSE(signal->isSet());
    EXPECT_FALSE(signal->wait(0));
    signal->set();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(signal->wait(0));
        EXPECT_TRUE(signal->isSet());
    }
    signal->reset();
    EXPECT_FALSE(signal->isSet());
}

TEST(SignalTest, TimeOutsBeyondThePlatformsRangeDoNotPoll)
{
    P<Setter> setter = P<Setter>::adopt(new Setter);
    P<IThread> thread = getThreadManager()->createThread(ThreadRoutine::bind<&Setter::run>(setter.get()));
    // 2^32 would be a poll if only its low 32 bits were used.
    EXPECT_TRUE(setter->target->wait(std::int64_t{1} << 32));
    EXPECT_TRUE(thread->join(0));
}

TEST(SignalTest, TimedWaitOnAResetSignalFails)
{
    P<ISignal> signal = getSignalFactory()->createSignal();
    DWORD start = GetTickCount();
    EXPECT_FALSE(signal->wait(10));
    EXPECT_GE(GetTickCount() - start, 5u);
}


TEST(SignalTest, UnlimitedWaitReturnsWhenAnotherThreadSets)
{
    P<Setter> setter = P<Setter>::adopt(new Setter);
    P<IThread> thread = getThreadManager()->createThread(ThreadRoutine::bind<&Setter::run>(setter.get()));
    EXPECT_TRUE(setter->target->wait(-1));
    EXPECT_TRUE(thread->join(0));
}

} // namespace
