// What every model does the same way: session geometry over empty and filled sessions, the
// record operations that the loaders build on, clone and copy, the interface numbers and
// the session options filter.
#include "ModelTestSupport.h"

#include "orbx/InterfaceNumbers.h"
#include "orbx/IOptionsFilter.h"
#include "trackmodel/CCDRSessionTrackBase.h"

#include <gtest/gtest.h>

#include <new>

using namespace orbx;
using namespace modeltest;

namespace {

// A CD-R model whose record operations the test drives directly, as the loaders do.
class RecordProbe final : public CCDRSessionTrackBase {
public:
    RecordProbe() : CCDRSessionTrackBase(1) {}
    using CSessionTrackModelBase::AddSessionRecord;
    using CSessionTrackModelBase::InsertTrackRecord;
    using CSessionTrackModelBase::RemoveEmptySessions;
    using CSessionTrackModelBase::RemoveTrackRecord;

    // Inserts a track of that length into session s, right after the tracks there.
    std::int32_t insert(std::int32_t s, std::int64_t start, std::int64_t length)
    {
        std::int32_t t = InsertTrackRecord(s);
        tracks[t].start = start;
        tracks[t].length = length;
        return t;
    }

protected:
    CSessionTrackModelBase* newBlankOfClass() override { return new (std::nothrow) RecordProbe(); }
};

struct ProbeRef {
    RecordProbe* p = new RecordProbe();
    ~ProbeRef() { EXPECT_EQ(p->Release(), 0); }
    RecordProbe* operator->() const { return p; }
};

TEST(ModelGeometry, EmptyModelAndEmptySessionBehindFilledOnes)
{
    ModelRef m = blank(1);
    m->SetCapacity(360000);
    EXPECT_TRUE(m->IsEmpty());
    EXPECT_EQ(m->GetTotalSize(), 0);
    EXPECT_EQ(m->GetRemainingCapacity(), 360000);  // no session, nothing to close
    ASSERT_EQ(m->AppendSession(), 0);
    EXPECT_EQ(m->GetSessionStart(0), 0);
    EXPECT_EQ(m->GetSessionLength(0), 0);
    EXPECT_EQ(m->GetTotalSize(), 0);

    ProbeRef probe;
    probe->AddSessionRecord();
    probe->insert(0, 0, 1000);
    probe->AddSessionRecord();
    probe->AddSessionRecord();
    EXPECT_EQ(probe->GetSessionLength(1), 0);
    EXPECT_EQ(probe->GetSessionStart(1), 1000);
    EXPECT_EQ(probe->GetSessionStart(2), 1000);  // through the empty session before it
    EXPECT_EQ(probe->GetTotalSize(), 1000);
}

TEST(ModelRecords, InsertIntoAMiddleSessionMovesEveryLaterSession)
{
    ProbeRef probe;
    probe->AddSessionRecord();
    probe->insert(0, 0, 100);
    probe->AddSessionRecord();
    probe->insert(1, 100, 100);
    probe->AddSessionRecord();  // empty, starting where session 3 starts
    probe->AddSessionRecord();
    probe->insert(3, 300, 100);

    EXPECT_EQ(probe->InsertTrackRecord(1), 2);
    EXPECT_EQ(sessionsOf(probe.p), (std::vector<SessionView>{{0, 0, 0, 1}, {0, 0, 1, 2}, {0, 0, 3, 0}, {0, 0, 3, 1}}));
    std::vector<std::int32_t> numbers, sessions;
    for (const TrackView& t : tracksOf(probe.p)) {
        numbers.push_back(t.number);
        sessions.push_back(t.session);
    }
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(sessions, (std::vector<std::int32_t>{0, 1, 1, 3}));
    EXPECT_EQ(probe->GetTrackStart(3), 300);  // the moved track is session 3's first
    EXPECT_EQ(probe->GetDiscTrackIndex(3, 0), 3);
}

TEST(ModelRecords, RemovingKeepsNumbersAndEmptySessionsGoFromTheBack)
{
    ProbeRef probe;
    probe->AddSessionRecord();
    probe->insert(0, 0, 100);
    probe->insert(0, 100, 100);
    probe->AddSessionRecord();
    probe->AddSessionRecord();
    probe->insert(2, 300, 100);

    probe->RemoveTrackRecord(1);
    EXPECT_EQ(sessionsOf(probe.p), (std::vector<SessionView>{{0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, 1, 1}}));
    EXPECT_EQ(probe->GetTrackNumber(1), 3);  // not renumbered

    probe->RemoveEmptySessions();
    EXPECT_EQ(sessionsOf(probe.p), (std::vector<SessionView>{{0, 0, 0, 1}, {0, 0, 1, 1}}));
    EXPECT_EQ(probe->GetTrackSession(1), 1);
}

TEST(ModelInterface, AnswersItsThreeNumbersOnly)
{
    ModelRef m = blank(1);
    for (std::int32_t number : {iid::Main, iid::SessionTrackModel, iid::SessionTrackStructure}) {
        void* out = nullptr;
        ASSERT_TRUE(m->QueryInterface(number, &out)) << number;
        EXPECT_EQ(out, static_cast<void*>(m.get()));
        m->Release();
    }
    for (std::int32_t number : {iid::ConstInt32, iid::ConstInt64, 5}) {
        void* out = &number;
        EXPECT_FALSE(m->QueryInterface(number, &out)) << number;
        EXPECT_EQ(out, nullptr);
    }
}

TEST(ModelInterface, SessionFilterPinsTheSessionsWriteMode)
{
    ModelRef m = blank(1);
    m->SetDefaultWriteMode(2);
    ASSERT_EQ(m->AppendSession(), 0);
    Ref<IOptionsFilter> filter = Ref<IOptionsFilter>::adopt(m->CreateSessionOptionsFilter(0));
    ASSERT_TRUE(filter);
    ASSERT_EQ(filter->GetKeyCount(), 1);
    EXPECT_EQ(filter->GetKeyAt(0), 5);
    std::int32_t value = -7;
    EXPECT_TRUE(filter->GetDefault(5, &value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(filter->IsValid(5, 2));
    EXPECT_FALSE(filter->IsValid(5, 0));

    ModelRef open = blank(1);
    ASSERT_EQ(open->AppendSession(), 0);  // write mode -1: nothing to pin
    Ref<IOptionsFilter> empty = Ref<IOptionsFilter>::adopt(open->CreateSessionOptionsFilter(0));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetKeyCount(), 0);
}

TEST(ModelClone, CopiesTheLoadedStateButNotTheDefaultWriteMode)
{
    const Disc twoSessions{2, 1, 3, 3,
                           {{1, 1, 0, 10000}, {2, 2, 21400, 5000}, {3, 3, 0, 0, 4, 1, 33300}},
                           200000};
    ModelRef m = load(twoSessions);
    m->SetDefaultWriteMode(1);
    m->SetCurrentSession(1);
    ModelRef clone = ModelRef::adopt(static_cast<ISessionTrackModel*>(m->CreateCopy(iid::SessionTrackModel)));
    ASSERT_TRUE(clone);
    EXPECT_EQ(tracksOf(clone.get()), tracksOf(m.get()));
    EXPECT_EQ(sessionsOf(clone.get()), sessionsOf(m.get()));
    EXPECT_EQ(clone->GetCapacity(), m->GetCapacity());
    EXPECT_EQ(clone->IsFinalized(), m->IsFinalized());
    EXPECT_EQ(clone->GetDiscType(), 2);
    EXPECT_TRUE(clone->IsErasable());
    EXPECT_TRUE(clone->IsRewritable());
    EXPECT_EQ(clone->GetCurrentSession(), -1);
    // The clone's new session takes its own default write mode, -1, not the model's 1.
    ASSERT_EQ(clone->AppendSession(), 2);
    Ref<IOptionsFilter> filter = Ref<IOptionsFilter>::adopt(clone->CreateSessionOptionsFilter(2));
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->GetKeyCount(), 0);

    EXPECT_EQ(m->CreateCopy(iid::ConstInt32), nullptr);
    void* structure = m->CreateCopy(iid::SessionTrackStructure);
    ASSERT_NE(structure, nullptr);
    EXPECT_EQ(static_cast<ISessionTrackStructure*>(structure)->Release(), 0);  // only the query's reference
}

} // namespace
