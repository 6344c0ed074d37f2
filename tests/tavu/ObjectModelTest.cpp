#include "tavu/CObject.h"
#include "tavu/CCastError.h"
#include "tavu/IThreadManager.h"
#include "tavu/IThread.h"
#include "tavu/P.h"
#include "tavu/String.h"
#include "tavu/ThreadRoutine.h"
#include "tavu/cast.h"
#include "tavu/stringConv.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavu;

namespace {

class IProbe : public virtual IBase {
public:
    virtual int value() const = 0;
};

class IOther : public virtual IBase {};

// Counts its destructions in a caller's counter.
class Probe : public CObject, public virtual IProbe {
public:
    explicit Probe(int* destroyed = nullptr) : destroyed_(destroyed) {}
    ~Probe() override { if (destroyed_) ++*destroyed_; }
    int value() const override { return 7; }

private:
    int* destroyed_;
};

// Hands itself to a function that takes a counted pointer while it is being destroyed.
class SelfReferencingProbe : public CObject {
public:
    explicit SelfReferencingProbe(int* destroyed) : destroyed_(destroyed) {}
    ~SelfReferencingProbe() override
    {
        ++*destroyed_;
        P<IBase> self(static_cast<IBase*>(this));
        self.reset();
    }

private:
    int* destroyed_;
};

// Names a delegate, refuses, or offers alternatives, as the test sets it up.
class Caster : public CObject {
public:
    bool refuse = false;
    IBase* delegate = nullptr;
    const CastAlternative* alternatives = nullptr;

    bool queryCast(const std::type_info&, IBase*& d, const CastAlternative*& a) override
    {
        if (refuse) return false;
        d = delegate;
        a = alternatives;
        return true;
    }
};

TEST(ReferencableTest, ReleaseIsNonZeroWhileReferencesRemainAndAtTheLast)
{
    int destroyed = 0;
    auto* probe = new Probe(&destroyed);
    EXPECT_EQ(probe->referenceCount(), 1);
    probe->addRef();
    EXPECT_NE(probe->release(), 0);
    EXPECT_EQ(probe->referenceCount(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_NE(probe->release(), 0);
    EXPECT_EQ(destroyed, 1);
}

TEST(ReferencableTest, ReleaseGuardHoldsDuringDestruction)
{
    struct Recorder : public CObject {
        std::int32_t* seen;
        explicit Recorder(std::int32_t* s) : seen(s) {}
        ~Recorder() override { *seen = referenceCount(); }
    };
    std::int32_t seen = 0;
    (new Recorder(&seen))->release();
    EXPECT_EQ(seen, CReferencable::ReleasedCount);
    EXPECT_EQ(CReferencable::ReleasedCount, -1000000);
}

TEST(ReferencableTest, DestructorThatCountsItsOwnObjectDestroysOnce)
{
    int destroyed = 0;
    P<IBase> p = P<IBase>::adopt(new SelfReferencingProbe(&destroyed));
    p.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(ReferencableTest, CopyStartsWithItsOwnCount)
{
    Probe original;
    original.addRef();
    Probe copy(original);
    EXPECT_EQ(copy.referenceCount(), 1);
    original.release();
}

struct Hammer : public CObject {
    IBase* target = nullptr;
    void run()
    {
        for (int i = 0; i < 1000000; ++i) {
            target->addRef();
            target->release();
        }
    }
};

TEST(ReferencableTest, ConcurrentPairsLeaveTheCountUnchanged)
{
    int destroyed = 0;
    P<Probe> probe = P<Probe>::adopt(new Probe(&destroyed));
    P<Hammer> a = P<Hammer>::adopt(new Hammer);
    P<Hammer> b = P<Hammer>::adopt(new Hammer);
    a->target = probe.get();
    b->target = probe.get();
    P<IThread> ta = getThreadManager()->createThread(ThreadRoutine::bind<&Hammer::run>(a.get()));
    P<IThread> tb = getThreadManager()->createThread(ThreadRoutine::bind<&Hammer::run>(b.get()));
    ta->join(0);
    tb->join(0);
    EXPECT_EQ(probe->referenceCount(), 1);
    EXPECT_EQ(destroyed, 0);
}

TEST(PointerTest, CountingOfConstructionCopyAndAssignment)
{
    int destroyed = 0;
    P<Probe> a = P<Probe>::adopt(new Probe(&destroyed));
    EXPECT_EQ(a->referenceCount(), 1);
    {
        P<Probe> fromRaw(a.get());
        EXPECT_EQ(a->referenceCount(), 2);
        P<Probe> copy = a;
        EXPECT_EQ(a->referenceCount(), 3);
        P<IProbe> asInterface = a;
        EXPECT_EQ(a->referenceCount(), 4);
        EXPECT_EQ(asInterface->value(), 7);
    }
    EXPECT_EQ(a->referenceCount(), 1);

    P<Probe>& alias = a;
    a = alias;
    EXPECT_EQ(a->referenceCount(), 1);
    a = a.get();
    EXPECT_EQ(a->referenceCount(), 1);

    P<Probe> moved = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(moved->referenceCount(), 1);
    moved.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(PointerTest, AssignmentTakesTheNewReferenceBeforeDroppingTheOld)
{
    int destroyed = 0;
    P<Probe> a = P<Probe>::adopt(new Probe(&destroyed));
    P<Probe> b = P<Probe>::adopt(new Probe(&destroyed));
    b = a;
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(a->referenceCount(), 2);
    P<Probe> c;
    c = b;
    b = nullptr;
    a.reset();
    EXPECT_EQ(destroyed, 1);
    c.releaseThroughBase();
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(c);
}

TEST(PointerTest, ReadOnlyPointerCountsTheSame)
{
    int destroyed = 0;
    P<Probe> a = P<Probe>::adopt(new Probe(&destroyed));
    {
        PC<Probe> c(a);
        EXPECT_EQ(a->referenceCount(), 2);
        PC<Probe> d = c;
        EXPECT_EQ(a->referenceCount(), 3);
        d = c;
        EXPECT_EQ(a->referenceCount(), 3);
    }
    EXPECT_EQ(a->referenceCount(), 1);
}

TEST(PointerTest, FrailPointerOwnsOnlyWhenOwned)
{
    int destroyed = 0;
    P<Probe> a = P<Probe>::adopt(new Probe(&destroyed));

    PFrail<Probe> none;
    EXPECT_EQ(none.get(), nullptr);
    EXPECT_TRUE(none.isOwned());

    {
        PFrail<Probe> frail(a.get());
        EXPECT_FALSE(frail.isOwned());
        PFrail<Probe> copy = frail;
        EXPECT_EQ(a->referenceCount(), 1);
    }
    EXPECT_EQ(a->referenceCount(), 1);
    {
        PFrail<Probe> owning = PFrail<Probe>::owning(a.get());
        EXPECT_EQ(a->referenceCount(), 2);
        PFrail<Probe> copy = owning;
        EXPECT_EQ(a->referenceCount(), 3);
    }
    EXPECT_EQ(a->referenceCount(), 1);
    EXPECT_EQ(destroyed, 0);
}

TEST(ObjectTest, ToStringNamesTheMostDerivedClass)
{
    P<IBase> probe = P<IBase>::adopt(new Probe);
    String text = toUTF8(probe->toString());
    std::string s(reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(text.byteLength()));
    EXPECT_NE(s.find("Probe"), std::string::npos) << s;
    EXPECT_EQ(s.size() > 7 ? s.substr(s.size() - 7) : s, " object") << s;
}

TEST(CastTest, DynamicCastFollowsTheProtocol)
{
    P<Probe> probe = P<Probe>::adopt(new Probe);
    P<Caster> caster = P<Caster>::adopt(new Caster);

    EXPECT_EQ(dynamicCast<IProbe>(nullptr), nullptr);
    EXPECT_EQ(dynamicCast<IProbe>(probe.get()), static_cast<IProbe*>(probe.get()));
    EXPECT_EQ(dynamicCast<IOther>(probe.get()), nullptr);

    caster->delegate = probe.get();
    EXPECT_EQ(dynamicCast<IProbe>(caster.get(), true), static_cast<IProbe*>(probe.get()));
    // Without following, the delegate is ignored and the caster itself is no IProbe.
    EXPECT_EQ(dynamicCast<IProbe>(caster.get(), false), nullptr);

    caster->delegate = nullptr;
    CastAlternative second{probe.get(), nullptr};
    P<Probe> other = P<Probe>::adopt(new Probe);
    CastAlternative first{other.get(), &second};
    caster->alternatives = &first;
    EXPECT_EQ(dynamicCast<IProbe>(caster.get()), static_cast<IProbe*>(other.get()));

    caster->refuse = true;
    EXPECT_EQ(dynamicCast<IProbe>(caster.get()), nullptr);
}

TEST(CastTest, DelegateTargetAndCheckedCast)
{
    P<Probe> probe = P<Probe>::adopt(new Probe);
    P<Caster> caster = P<Caster>::adopt(new Caster);
    P<Caster> refusing = P<Caster>::adopt(new Caster);
    refusing->refuse = true;

    EXPECT_EQ(delegateTarget(nullptr, true), nullptr);
    EXPECT_EQ(delegateTarget(probe.get(), true), probe.get());
    caster->delegate = probe.get();
    EXPECT_EQ(delegateTarget(caster.get(), true), probe.get());
    EXPECT_EQ(delegateTarget(caster.get(), false), caster.get());
    EXPECT_EQ(delegateTarget(refusing.get(), true), nullptr);

    EXPECT_EQ(checkedCast<IBase>(nullptr), nullptr);
    EXPECT_EQ(checkedCast<IBase>(caster.get()), probe.get());
    EXPECT_THROW(checkedCast<IBase>(refusing.get()), CCastError);
    // A delegate chain that ends in a refusal is a refusal too.
    caster->delegate = refusing.get();
    EXPECT_THROW(checkedCast<IBase>(caster.get()), CCastError);
}

} // namespace
