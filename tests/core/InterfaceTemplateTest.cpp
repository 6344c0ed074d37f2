// Reference counting and queries of the interface templates, and the enumerators.
#include "core/CEnumInterfaceColl.h"
#include "core/CEnumInterfaceCollHolder.h"
#include "core/CInterface_Impl.h"
#include "core/CThreadSafeInterface_Impl.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace orbx;

namespace {

class IProbe : public IInterface {
public:
    virtual int Id() = 0;  // slot 3

protected:
    ~IProbe() = default;
};

constexpr std::int32_t kProbeNumber = 500;

// Counts destructions so that a test sees when an object goes.
template <class Base> class Probe final : public Base {
public:
    Probe(int id, int* destroyed) : id_(id), destroyed_(destroyed) {}
    int Id() override { return id_; }

private:
    ~Probe() override { ++*destroyed_; }
    int id_;
    int* destroyed_;
};

using PlainProbe = Probe<CInterface_Impl<IProbe, kProbeNumber>>;
using SharedProbe = Probe<CThreadSafeInterface_Impl<IProbe, kProbeNumber>>;

template <class T> class Templates : public ::testing::Test {};
using Both = ::testing::Types<PlainProbe, SharedProbe>;
TYPED_TEST_SUITE(Templates, Both);

TYPED_TEST(Templates, QueriesAnswerZeroAndOwnNumberWithAReference)
{
    int destroyed = 0;
    auto* p = new TypeParam(1, &destroyed);
    void* a = nullptr;
    void* b = nullptr;
    ASSERT_TRUE(p->QueryInterface(kProbeNumber, &a));
    ASSERT_TRUE(p->QueryInterface(0, &b));
    EXPECT_EQ(a, static_cast<IProbe*>(p));
    EXPECT_EQ(a, b);
    void* other = reinterpret_cast<void*>(1);
    EXPECT_FALSE(p->QueryInterface(kProbeNumber + 1, &other));
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(p->AddRef(), 4) << "two queries and one AddRef on top of the first reference";
    EXPECT_EQ(p->Release(), 3);
    EXPECT_EQ(p->Release(), 2);
    EXPECT_EQ(p->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(p->Release(), 0);
    EXPECT_EQ(destroyed, 1);
}

TEST(ThreadSafeTemplate, CountSurvivesConcurrentReferences)
{
    int destroyed = 0;
    auto* p = new SharedProbe(1, &destroyed);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([p] {
            for (int i = 0; i < 10000; ++i) {
                p->AddRef();
                p->Release();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(p->Release(), 0);
    EXPECT_EQ(destroyed, 1);
}

// A fixture of probes that answer kProbeNumber, and one that answers nothing else but 0
// and its own number.
class Enumerators : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i)
            items.push_back(new PlainProbe(i, &destroyed));
    }
    void TearDown() override
    {
        for (IProbe* p : items)
            p->Release();
    }

    int nextId(IEnum* e, std::int32_t number = kProbeNumber)
    {
        IInterface* p = e->Next(number);
        if (!p)
            return -1;
        int id = static_cast<IProbe*>(p)->Id();
        p->Release();
        return id;
    }

    using Range = CEnumInterfaceColl<std::vector<IProbe*>::iterator>;

    int destroyed = 0;
    std::vector<IProbe*> items;
};

TEST_F(Enumerators, EmptyRange)
{
    std::vector<IProbe*> none;
    auto* e = new Range(none.begin(), none.end(), none.begin(), nullptr);
    EXPECT_EQ(e->GetCount(), 0);
    EXPECT_FALSE(e->HasMore());
    EXPECT_EQ(e->Next(kProbeNumber), nullptr);
    EXPECT_EQ(e->Release(), 0);
}

TEST_F(Enumerators, CloneStartsWhereTheSourceStandsAndMovesOnItsOwn)
{
    auto* e = new Range(items.begin(), items.end(), items.begin(), nullptr);
    EXPECT_EQ(nextId(e), 0);
    EXPECT_EQ(nextId(e), 1);
    IEnum* c = e->Clone();
    EXPECT_EQ(nextId(c), 2);
    c->Reset();
    EXPECT_EQ(nextId(e), 2) << "resetting the clone does not move the source";
    EXPECT_EQ(nextId(c), 0);
    EXPECT_EQ(e->GetCount(), 4);
    EXPECT_EQ(nextId(e), 3) << "GetCount does not move the position";
    EXPECT_EQ(nextId(e), -1);
    c->Release();
    e->Release();
}

TEST_F(Enumerators, UnansweredNumberGivesNullAndStillAdvances)
{
    auto* e = new Range(items.begin(), items.end(), items.begin(), nullptr);
    EXPECT_EQ(nextId(e, kProbeNumber + 1), -1);
    EXPECT_EQ(nextId(e), 1);
    e->Release();
}

TEST_F(Enumerators, HolderKeepsItsElementsAndOutlivesThroughItsClones)
{
    std::vector<IProbe*> owned;
    for (IProbe* p : items) {
        p->AddRef();
        owned.push_back(p);
    }
    auto* holder = new CEnumInterfaceCollHolder<std::vector<IProbe*>>(std::move(owned));
    EXPECT_EQ(nextId(holder), 0);
    IEnum* clone = holder->Clone();
    EXPECT_EQ(holder->Release(), 1) << "the clone keeps the holder alive";
    EXPECT_EQ(nextId(clone), 1);
    EXPECT_EQ(nextId(clone), 2);
    EXPECT_EQ(clone->Release(), 0);
    for (IProbe* p : items)
        EXPECT_EQ(p->AddRef(), 2) << "the holder released its reference";
    for (IProbe* p : items)
        p->Release();
    EXPECT_EQ(destroyed, 0);
}

TEST_F(Enumerators, PlainCloneReferencesTheOwner)
{
    int ownerGone = 0;
    auto* owner = new PlainProbe(99, &ownerGone);
    auto* e = new Range(items.begin(), items.end(), items.begin(), owner);
    IEnum* c = e->Clone();
    e->Release();
    EXPECT_EQ(owner->Release(), 1);
    EXPECT_EQ(ownerGone, 0);
    c->Release();
    EXPECT_EQ(ownerGone, 1);
}

} // namespace
