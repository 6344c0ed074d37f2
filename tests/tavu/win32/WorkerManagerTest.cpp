#include "tavu/CObject.h"
#include "tavu/CWorkerManager.h"
#include "tavu/P.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace tavu;

namespace {

// A worker with a chosen period that logs its passes and may act during them.
class FakeWorker : public CObject, public virtual IWorker {
public:
    FakeWorker(std::int32_t period, std::vector<std::string>* log = nullptr, std::string name = "")
        : period_(period), log_(log), name_(std::move(name))
    {
    }

    void work() override
    {
        if (log_) log_->push_back(name_);
        if (onWork) onWork();
    }
    std::int32_t getPeriod() override
    {
        ++periodAsked;
        return period_;
    }
    void attach(IWorkerManager* manager) override { attached.push_back(manager); }
    bool detach(IWorkerManager* manager) override
    {
        ++detaches;
        for (auto it = attached.begin(); it != attached.end(); ++it)
            if (*it == manager) {
                attached.erase(it);
                return true;
            }
        return false;
    }

    void setPeriod(std::int32_t period) { period_ = period; }

    std::function<void()> onWork;
    std::vector<IWorkerManager*> attached;
    int detaches = 0;
    int periodAsked = 0;

private:
    std::int32_t period_;
    std::vector<std::string>* log_;
    std::string name_;
};

std::int32_t periodOf(std::initializer_list<std::int32_t> periods)
{
    P<CWorkerManager> manager = P<CWorkerManager>::adopt(new CWorkerManager);
    for (std::int32_t period : periods) {
        P<FakeWorker> worker = P<FakeWorker>::adopt(new FakeWorker(period));
        manager->addOwnedWorker(worker.get());
    }
    return manager->getPeriod();
}

TEST(WorkerManagerTest, PeriodIsTheGreatestCommonDivisorOfTheNonZeroPeriods)
{
    struct Case { std::initializer_list<std::int32_t> periods; std::int32_t expected; };
    const Case cases[] = {
        {{}, 0},
        {{0, 0}, 0},
        {{0, 300, 500, 0}, 100},
        {{250, 1000}, 250},
        {{30, 45}, 15},
        {{40, 60}, 20},
        {{7, 10}, 1},
        {{1}, 1},
        {{500}, 500},
    };
    for (const Case& c : cases) {
        std::string text;
        for (std::int32_t p : c.periods) text += std::to_string(p) + " ";
        EXPECT_EQ(periodOf(c.periods), c.expected) << text;
    }
}

TEST(WorkerManagerTest, ScanStopsOnceNothingDividesFurther)
{
    P<CWorkerManager> manager = P<CWorkerManager>::adopt(new CWorkerManager);
    P<FakeWorker> seven = P<FakeWorker>::adopt(new FakeWorker(7));
    P<FakeWorker> ten = P<FakeWorker>::adopt(new FakeWorker(10));
    P<FakeWorker> third = P<FakeWorker>::adopt(new FakeWorker(20));
    manager->addWorker(seven.get());
    manager->addWorker(ten.get());
    third->periodAsked = 0;
    manager->addWorker(third.get());
    EXPECT_EQ(manager->getPeriod(), 1);
    EXPECT_EQ(third->periodAsked, 0);

    manager->removeWorker(seven.get());
    manager->removeWorker(ten.get());
    manager->removeWorker(third.get());
}

TEST(WorkerManagerTest, RemovalDetachesAndRecomputes)
{
    P<CWorkerManager> manager = P<CWorkerManager>::adopt(new CWorkerManager);
    P<FakeWorker> forty = P<FakeWorker>::adopt(new FakeWorker(40));
    P<FakeWorker> sixty = P<FakeWorker>::adopt(new FakeWorker(60));
    manager->addWorker(forty.get());
    manager->addWorker(sixty.get());
    ASSERT_EQ(sixty->attached.size(), 1u);
    EXPECT_EQ(manager->getPeriod(), 20);

    manager->removeWorker(sixty.get());
    EXPECT_EQ(manager->getPeriod(), 40);
    EXPECT_TRUE(sixty->attached.empty());

    // A worker that was never added is still told and the period recomputed.
    P<FakeWorker> stranger = P<FakeWorker>::adopt(new FakeWorker(3));
    forty->setPeriod(80);
    manager->removeWorker(stranger.get());
    EXPECT_EQ(stranger->detaches, 1);
    EXPECT_EQ(manager->getPeriod(), 80);
    manager->removeWorker(forty.get());
}

TEST(WorkerManagerTest, OwnedWorkersLiveWhileAddedPlainOnesAreNotHeld)
{
    P<CWorkerManager> manager = P<CWorkerManager>::adopt(new CWorkerManager);
    P<FakeWorker> owned = P<FakeWorker>::adopt(new FakeWorker(0));
    P<FakeWorker> plain = P<FakeWorker>::adopt(new FakeWorker(0));
    manager->addOwnedWorker(owned.get());
    manager->addWorker(plain.get());
    EXPECT_EQ(owned->referenceCount(), 2);
    EXPECT_EQ(plain->referenceCount(), 1);

    manager->removeWorker(owned.get());
    EXPECT_EQ(owned->referenceCount(), 1);

    manager->addOwnedWorker(owned.get());
    manager.reset();
    // Destruction detaches every worker and drops the owned reference.
    EXPECT_EQ(owned->referenceCount(), 1);
    EXPECT_TRUE(owned->attached.empty());
    EXPECT_TRUE(plain->attached.empty());
}

TEST(WorkerManagerTest, PassRunsLastFirstAndNeverCallsARemovedWorker)
{
    std::vector<std::string> log;
    P<CWorkerManager> manager = P<CWorkerManager>::adopt(new CWorkerManager);
    P<FakeWorker> a = P<FakeWorker>::adopt(new FakeWorker(0, &log, "a"));
    P<FakeWorker> b = P<FakeWorker>::adopt(new FakeWorker(0, &log, "b"));
    P<FakeWorker> c = P<FakeWorker>::adopt(new FakeWorker(0, &log, "c"));
    manager->addWorker(a.get());
    manager->addWorker(b.get());
    manager->addWorker(c.get());

    manager->work();
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a"}));

    // c removes itself: the pass goes on with b and a.
    log.clear();
    c->onWork = [&] { manager->removeWorker(c.get()); };
    manager->work();
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a"}));
    log.clear();
    manager->work();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
    manager->removeWorker(a.get());
    manager->removeWorker(b.get());
}

TEST(WorkerManagerTest, RemovingALowerWorkerRunsTheRemoverTwice)
{
    std::vector<std::string> log;
    P<CWorkerManager> manager = P<CWorkerManager>::adopt(new CWorkerManager);
    P<FakeWorker> a = P<FakeWorker>::adopt(new FakeWorker(0, &log, "a"));
    P<FakeWorker> b = P<FakeWorker>::adopt(new FakeWorker(0, &log, "b"));
    manager->addWorker(a.get());
    manager->addWorker(b.get());
    int runs = 0;
    b->onWork = [&] {
        if (++runs == 1) manager->removeWorker(a.get());
    };
    manager->work();
    // b moved down to index 0, which the pass visits next; a is never called after its
    // removal.
    EXPECT_EQ(log, (std::vector<std::string>{"b", "b"}));
    manager->removeWorker(b.get());
}

TEST(WorkerManagerTest, NestedManagerTellsItsManager)
{
    P<CWorkerManager> outer = P<CWorkerManager>::adopt(new CWorkerManager);
    P<CWorkerManager> inner = P<CWorkerManager>::adopt(new CWorkerManager);
    outer->addWorker(inner.get());
    EXPECT_EQ(outer->getPeriod(), 0);

    P<FakeWorker> worker = P<FakeWorker>::adopt(new FakeWorker(250));
    inner->addWorker(worker.get());
    EXPECT_EQ(inner->getPeriod(), 250);
    EXPECT_EQ(outer->getPeriod(), 250);

    P<FakeWorker> second = P<FakeWorker>::adopt(new FakeWorker(100));
    outer->addWorker(second.get());
    EXPECT_EQ(outer->getPeriod(), 50);

    inner->removeWorker(worker.get());
    EXPECT_EQ(outer->getPeriod(), 100);
    outer->removeWorker(second.get());
    outer->removeWorker(inner.get());
}

TEST(WorkerManagerTest, NullWorkersAreRefused)
{
    P<CWorkerManager> manager = P<CWorkerManager>::adopt(new CWorkerManager);
    EXPECT_ANY_THROW(manager->addWorker(nullptr));
    EXPECT_ANY_THROW(manager->addOwnedWorker(nullptr));
    EXPECT_ANY_THROW(manager->removeWorker(nullptr));
    EXPECT_EQ(manager->getPeriod(), 0);
}

} // namespace
