// The simple-video component: its defaults and segment ids, sequences and their entries
// with the notifications that only sequence listeners hear, removing a segment from every
// sequence that names it, entries whose segment is gone, segments and sequences that outlive
// their component, and the video-disc project around it.
#include "ProjectTestSupport.h"

#include "project/CSimpleVideoComponent_Impl.h"
#include "orbx/ISimpleVideoComponentListener2.h"
#include "orbx/ISimpleVideoProject.h"
#include "project/ProjectFactories.h"

#include <gtest/gtest.h>

using namespace projecttest;
using orbx::CSimpleVideoComponent_Impl;
using orbx::ISimpleVideoSegment;
using orbx::ISimpleVideoSequence;
using orbx::Ref;

namespace {

using Segment = CSimpleVideoComponent_Impl::CSegment;
using Sequence = CSimpleVideoComponent_Impl::CSequence;

std::string src(ISimpleVideoSegment* s) { return s ? take(s->GetSource()) : "<null>"; }

// Notes every call with the segment's source name and, for the Changing calls, the value the
// component or segment still answers and the new one. It answers 142 (the sequence
// notifications) while sequences is set; the count shows the references it still holds.
class VideoListener final : public CountedListener<orbx::ISimpleVideoComponentListener2> {
public:
    VideoListener(const char* name, Log* log, bool sequences) : CountedListener(name, log), sequences(sequences) {}

    bool QueryInterface(std::int32_t number, void** out) override
    {
        ++queries;
        *out = sequences && number == orbx::iid::SimpleVideoComponentListener2 ? this : nullptr;
        if (*out)
            AddRef();
        return *out != nullptr;
    }
    void OnTargetTypeChanging(orbx::ISimpleVideoComponent* c, orbx::IString* v) override
    {
        note("target " + take(c->GetTargetType()) + "->" + text(v));
    }
    void OnVolumeLabelChanging(orbx::ISimpleVideoComponent* c, orbx::IString* v) override
    {
        note("label " + take(c->GetVolumeLabel()) + "->" + text(v));
    }
    void OnSegmentLengthChanging(orbx::ISimpleVideoComponent*, ISimpleVideoSegment* s, std::uint64_t v) override
    {
        note("length " + std::to_string(s->GetLength()) + "->" + std::to_string(v));
    }
    void OnSegmentSourceTimeChanging(orbx::ISimpleVideoComponent*, ISimpleVideoSegment* s, orbx::FileTimeValue v) override
    {
        orbx::FileTimeValue old{};
        s->GetSourceTime(&old);
        note("time " + std::to_string(old.utc) + "->" + std::to_string(v.utc));
    }
    void OnSegmentDurationChanging(orbx::ISimpleVideoComponent*, ISimpleVideoSegment* s, double v) override
    {
        note("duration " + std::to_string(int(s->GetDuration())) + "->" + std::to_string(int(v)));
    }
    void OnSegmentInserted(orbx::ISimpleVideoComponent*, ISimpleVideoSegment* s, std::int32_t i) override
    {
        note("insert " + src(s) + " " + std::to_string(i));
    }
    void OnSegmentMoved(orbx::ISimpleVideoComponent*, ISimpleVideoSegment* s, std::int32_t i) override
    {
        note("move " + src(s) + " " + std::to_string(i));
    }
    void OnSegmentRemoving(orbx::ISimpleVideoComponent*, ISimpleVideoSegment* s) override { note("remove " + src(s)); }
    void OnSequenceAdded(orbx::ISimpleVideoComponent*, ISimpleVideoSequence*) override { note("seq+"); }
    void OnSequenceRemoved(orbx::ISimpleVideoComponent*, ISimpleVideoSequence*) override { note("seq-"); }
    void OnEntryAdded(orbx::ISimpleVideoComponent*, ISimpleVideoSequence* q, ISimpleVideoSegment* s,
                      std::int32_t i) override
    {
        note("entry+ " + name(q) + " " + src(s) + " " + std::to_string(i));
    }
    void OnEntryRemoving(orbx::ISimpleVideoComponent*, ISimpleVideoSequence* q, ISimpleVideoSegment* s,
                         std::int32_t i) override
    {
        note("entry- " + name(q) + " " + src(s) + " " + std::to_string(i));
    }
    void OnEntryValueChanging(orbx::ISimpleVideoComponent*, ISimpleVideoSequence* q, ISimpleVideoSegment* s,
                              std::int32_t i, double v) override
    {
        note("value " + name(q) + " " + src(s) + " " + std::to_string(i) + " " +
             std::to_string(int(q->GetEntryValue(i))) + "->" + std::to_string(int(v)));
    }

    bool sequences;
    int queries = 0;
    // Names of the sequences in the notes.
    std::vector<std::pair<ISimpleVideoSequence*, std::string>> names;

private:
    std::string name(ISimpleVideoSequence* q) const
    {
        for (const auto& [seq, n] : names)
            if (seq == q)
                return n;
        return "?";
    }
};

Ref<CSimpleVideoComponent_Impl> newVideo() { return adopt(CSimpleVideoComponent_Impl::create(manager(), nullptr)); }

Ref<ISimpleVideoSegment> append(CSimpleVideoComponent_Impl* video, const char* source)
{
    return adopt(video->InsertSegment(-1, str(source).get(), true));
}

std::uint32_t idOf(ISimpleVideoSegment* s) { return static_cast<Segment*>(s)->GetId(); }

std::vector<std::string> sources(CSimpleVideoComponent_Impl* video)
{
    std::vector<std::string> out;
    auto e = adopt(video->EnumSegments());
    while (e->HasMore())
        out.push_back(src(adopt(static_cast<ISimpleVideoSegment*>(e->Next(orbx::iid::SimpleVideoSegment))).get()));
    return out;
}

// The sources that a sequence's entries name, "<null>" where no segment has the id.
std::vector<std::string> entries(ISimpleVideoSequence* q)
{
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < q->GetCount(); ++i)
        out.push_back(src(adopt(q->GetSegment(i)).get()));
    return out;
}

using Names = std::vector<std::string>;

TEST(SimpleVideoComponent, DefaultsSettersAndIdsThatAreNeverReused)
{
    Log log;
    VideoListener l("L", &log, false);
    auto video = newVideo();
    EXPECT_EQ(take(video->GetType()), "SimpleVideo");
    EXPECT_EQ(take(video->GetTargetType()), "video.videocd20");
    EXPECT_EQ(take(video->GetVolumeLabel()), "VIDEOCD");
    video->AddListener(&l);
    video->SetTargetType(str("video.supervcd").get());
    video->SetTargetType(nullptr);
    video->SetVolumeLabel(str("HOLIDAY").get());
    video->SetVolumeLabel(nullptr);              // the label is never null: nothing happens
    EXPECT_EQ(take(video->GetTargetType()), "<null>");
    EXPECT_EQ(take(video->GetVolumeLabel()), "HOLIDAY");

    auto a = append(video.get(), "a");
    auto b = append(video.get(), "b");
    EXPECT_FALSE(adopt(video->InsertSegment(3, str("x").get(), false))) << "above the count";
    EXPECT_FALSE(adopt(video->InsertSegment(0, nullptr, false)));
    EXPECT_EQ(idOf(a.get()), 0u);
    EXPECT_EQ(idOf(b.get()), 1u);
    a->AddRef();
    video->RemoveSegment(a.get());
    auto c = adopt(video->InsertSegment(0, str("c").get(), false));
    EXPECT_EQ(idOf(c.get()), 2u) << "removing segment 0 does not lower the counter";
    EXPECT_EQ(sources(video.get()), (Names{"c", "b"}));
    // Without source information: zero values.
    orbx::FileTimeValue t{1, 1};
    b->GetSourceTime(&t);
    EXPECT_EQ(b->GetDuration(), 0.0);
    EXPECT_EQ(b->GetLength(), 0u);
    EXPECT_EQ(t.utc + std::uint64_t(t.localOffset), 0u);

    b->SetDuration(30.0);
    b->SetLength(2048);
    b->SetSourceTime({0, 9});
    EXPECT_EQ(log, (Log{"attach L", "target video.videocd20->video.supervcd L", "target video.supervcd-><null> L",
                        "label VIDEOCD->HOLIDAY L", "insert a 0 L", "insert b 1 L", "remove a L", "insert c 0 L",
                        "duration 0->30 L", "length 0->2048 L", "time 0->9 L"}));
    video->RemoveListener(&l);
}

TEST(SimpleVideoComponent, MoveCountsTheListWithoutTheMovedSegment)
{
    struct Case {
        std::int32_t from;
        std::int32_t to;
        Names order;
    };
    const Case cases[] = {
        {0, 2, {"b", "c", "a"}}, {0, -1, {"b", "c", "a"}}, {2, 0, {"c", "a", "b"}},
        {0, 3, {"a", "b", "c"}}, {0, -2, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        Log log;
        VideoListener l("L", &log, false);
        auto video = newVideo();
        for (const char* s : {"a", "b", "c"})
            append(video.get(), s);
        video->AddListener(&l);
        log.clear();
        auto moved = adopt(video->GetSegment(c.from));
        video->MoveSegment(moved.get(), c.to);
        EXPECT_EQ(sources(video.get()), c.order) << c.from << "->" << c.to;
        bool told = c.order != Names{"a", "b", "c"};
        EXPECT_EQ(log, told ? Log{"move " + src(moved.get()) + " " + std::to_string(c.to) + " L"} : Log{})
            << c.from << "->" << c.to;
        video->RemoveListener(&l);
    }
}

TEST(SimpleVideoComponent, RemovingASegmentRemovesEveryEntryNamingItLastFirst)
{
    Log log;
    VideoListener l("L", &log, true);
    auto video = newVideo();
    auto a = append(video.get(), "a");
    auto b = append(video.get(), "b");
    auto first = adopt(video->CreateSequence());
    auto second = adopt(video->CreateSequence());
    l.names = {{first.get(), "Q1"}, {second.get(), "Q2"}};
    for (ISimpleVideoSegment* s : {a.get(), b.get(), a.get()})
        first->AddSegment(s);
    second->AddSegment(a.get());
    video->AddListener(&l);
    log.clear();
    ISimpleVideoSegment* kept = video->GetSegment(0);   // a second reference of the caller
    a->AddRef();
    video->RemoveSegment(a.get());                      // hands over one reference
    EXPECT_EQ(log, (Log{"remove a L", "entry- Q1 a 2 L", "entry- Q1 a 0 L", "entry- Q2 a 0 L"}));
    EXPECT_EQ(entries(first.get()), Names{"b"});
    EXPECT_EQ(second->GetCount(), 0);
    EXPECT_EQ(sources(video.get()), Names{"b"});
    EXPECT_EQ(kept->AddRef(), 3) << "a and kept are the references left";
    kept->Release();
    kept->Release();

    // A sequence that is no longer listed keeps its entries.
    auto loose = adopt(video->CreateSequence());
    loose->AddRef();
    loose->AddSegment(b.get());
    video->RemoveSequence(loose.get());
    EXPECT_EQ(loose->AddRef(), 2) << "the list's and the caller's reference went";
    loose->Release();
    b->AddRef();
    video->RemoveSegment(b.get());
    EXPECT_EQ(loose->GetCount(), 1);
    EXPECT_EQ(entries(loose.get()), Names{"<null>"});
    video->RemoveListener(&l);
    EXPECT_EQ(l.heldByOthers(), 0) << "every queried listener pointer was released";
}

TEST(SimpleVideoComponent, EntriesOfOneSegmentHaveValuesOfTheirOwn)
{
    Log log;
    VideoListener l("L", &log, true);
    auto video = newVideo();
    auto a = append(video.get(), "a");
    auto q = adopt(video->CreateSequence());
    l.names = {{q.get(), "Q"}};
    video->AddListener(&l);
    log.clear();
    EXPECT_EQ(q->AddSegment(a.get()), 0);
    EXPECT_EQ(q->AddSegment(a.get()), 1);
    EXPECT_EQ(entries(q.get()), (Names{"a", "a"}));
    q->SetEntryValue(1, 2.0);
    EXPECT_EQ(q->GetEntryValue(0), -1.0);
    EXPECT_EQ(q->GetEntryValue(1), 2.0);
    q->RemoveEntry(0);
    EXPECT_EQ(q->GetEntryValue(0), 2.0);
    EXPECT_EQ(log, (Log{"entry+ Q a 0 L", "entry+ Q a 1 L", "value Q a 1 -1->2 L", "entry- Q a 0 L"}));

    auto clone = adopt(static_cast<Sequence*>(q.get())->Clone(video.get()));
    EXPECT_EQ(entries(clone.get()), Names{"a"});
    EXPECT_EQ(clone->GetEntryValue(0), 2.0);
    auto e = adopt(video->EnumSequences());
    EXPECT_EQ(e->GetCount(), 1) << "a clone stays out of the list";
    video->RemoveListener(&l);
}

TEST(SimpleVideoComponent, SequenceNotificationsGoOnlyToListenersAnswering142)
{
    Log log;
    VideoListener plain("P", &log, false), seq("S", &log, true);
    auto video = newVideo();
    auto a = append(video.get(), "a");
    auto q = adopt(video->CreateSequence());
    video->AddListener(&plain);
    video->AddListener(&seq);
    log.clear();
    q->AddSegment(a.get());
    q->SetEntryValue(0, 1.0);
    video->NotifySequenceAdded(q.get());
    seq.sequences = false;                      // asked again for every notification
    q->RemoveEntry(0);
    seq.sequences = true;
    video->NotifySequenceRemoved(q.get());
    a->SetLength(5);
    EXPECT_EQ(log, (Log{"entry+ ? a 0 S", "value ? a 0 -1->1 S", "seq+ S", "seq- S", "length 0->5 P", "length 0->5 S"}));
    EXPECT_EQ(plain.queries, 5);
    EXPECT_EQ(seq.queries, 5);
    EXPECT_EQ(plain.heldByOthers() + seq.heldByOthers(), 0);
    video->RemoveListener(&plain);
    video->RemoveListener(&seq);
}

TEST(SimpleVideoComponent, EntriesWhoseSegmentIsGoneAreToldWithNull)
{
    Log log;
    VideoListener l("L", &log, true);
    auto video = newVideo();
    auto a = append(video.get(), "a");
    auto q = adopt(video->CreateSequence());
    l.names = {{q.get(), "Q"}};
    // A sequence that is not listed keeps an entry of a segment after it goes.
    auto loose = adopt(static_cast<Sequence*>(q.get())->Clone(video.get()));
    l.names.push_back({loose.get(), "C"});
    loose->AddSegment(a.get());
    a->AddRef();
    video->RemoveSegment(a.get());
    video->AddListener(&l);
    log.clear();
    EXPECT_EQ(adopt(loose->GetSegment(0)).get(), nullptr);
    loose->SetEntryValue(0, 4.0);
    EXPECT_EQ(loose->GetEntryValue(0), 4.0);
    loose->RemoveEntry(0);
    EXPECT_EQ(loose->GetCount(), 0);
    EXPECT_EQ(log, (Log{"value C <null> 0 -1->4 L", "entry- C <null> 0 L"}));
    video->RemoveListener(&l);
}

TEST(SimpleVideoComponent, IndexesOutsideTheEntriesAndForeignSegments)
{
    Log log;
    VideoListener l("L", &log, true);
    auto video = newVideo(), other = newVideo();
    auto a = append(video.get(), "a");
    auto foreign = append(other.get(), "f");
    auto q = adopt(video->CreateSequence());
    q->AddSegment(a.get());
    video->AddListener(&l);
    log.clear();
    for (std::int32_t bad : {-1, 1, 100}) {
        EXPECT_EQ(video->GetSegment(bad), nullptr) << bad;
        EXPECT_EQ(q->GetSegment(bad), nullptr) << bad;
        EXPECT_EQ(q->GetEntryValue(bad), -1.0) << bad;
        q->SetEntryValue(bad, 3.0);
        q->RemoveEntry(bad);
    }
    // Only the component's own segments are entries; another's, or none, is refused.
    EXPECT_EQ(q->AddSegment(foreign.get()), -1);
    EXPECT_EQ(q->AddSegment(nullptr), -1);
    auto otherSeq = adopt(other->CreateSequence());
    video->RemoveSequence(otherSeq.get());
    video->RemoveSegment(foreign.get());
    EXPECT_EQ(other->GetSegmentCount(), 1u);
    EXPECT_EQ(otherSeq->AddRef(), 3) << "another component's sequence: nothing released";
    otherSeq->Release();
    EXPECT_EQ(q->GetCount(), 1);
    EXPECT_EQ(q->GetEntryValue(0), -1.0);
    EXPECT_TRUE(log.empty());
    video->RemoveListener(&l);
}

// A host that changes a list while it enumerates reads on in the list as it was, and the
// enumeration keeps the segment or sequence taken away meanwhile.
TEST(SimpleVideoComponent, AnEnumerationReadsTheListAsItWasWhileSegmentsAndSequencesComeAndGo)
{
    auto video = newVideo();
    auto a = append(video.get(), "a");
    ISimpleVideoSegment* b = video->InsertSegment(-1, str("b").get(), false);  // handed over to RemoveSegment
    auto c = append(video.get(), "c");
    auto segments = adopt(video->EnumSegments());
    auto nextSegment = [&] {
        return src(adopt(static_cast<ISimpleVideoSegment*>(segments->Next(orbx::iid::SimpleVideoSegment))).get());
    };
    EXPECT_EQ(nextSegment(), "a");
    video->RemoveSegment(b);
    append(video.get(), "d");
    EXPECT_EQ(nextSegment(), "b") << "the removed segment lives on in the enumeration";
    EXPECT_EQ(nextSegment(), "c");
    EXPECT_FALSE(segments->HasMore());
    EXPECT_EQ(segments->GetCount(), 3);
    EXPECT_EQ(sources(video.get()), (Names{"a", "c", "d"})) << "a new enumeration sees the change";

    auto q1 = adopt(video->CreateSequence());
    ISimpleVideoSequence* q2 = video->CreateSequence();  // handed over to RemoveSequence
    auto q3 = adopt(video->CreateSequence());
    auto sequences = adopt(video->EnumSequences());
    auto nextSequence = [&] { return adopt(sequences->Next(0)).get(); };
    EXPECT_EQ(nextSequence(), static_cast<orbx::IInterface*>(q1.get()));
    q2->AddSegment(a.get());
    video->RemoveSequence(q2);
    auto q4 = adopt(video->CreateSequence());
    EXPECT_EQ(nextSequence(), static_cast<orbx::IInterface*>(q2));
    EXPECT_EQ(q2->GetCount(), 1) << "the removed sequence is still whole";
    EXPECT_EQ(nextSequence(), static_cast<orbx::IInterface*>(q3.get()));
    EXPECT_FALSE(sequences->HasMore());
}

TEST(SimpleVideoComponent, SegmentsAndSequencesThatOutliveTheComponentOnlyStore)
{
    auto video = newVideo(), other = newVideo();
    auto listed = append(video.get(), "a");
    auto removed = append(video.get(), "b");
    removed->AddRef();
    video->RemoveSegment(removed.get());
    auto clone = adopt(static_cast<Segment*>(listed.get())->Clone(video.get()));
    auto q = adopt(video->CreateSequence());
    q->AddSegment(listed.get());
    auto looseQ = adopt(static_cast<Sequence*>(q.get())->Clone(video.get()));
    video.reset();
    for (ISimpleVideoSegment* s : {listed.get(), removed.get(), clone.get()}) {
        s->SetDuration(5.0);
        s->SetLength(7);
        s->SetSourceTime({0, 3});
        EXPECT_EQ(s->GetDuration(), 5.0);
        EXPECT_EQ(s->GetLength(), 7u);
    }
    for (ISimpleVideoSequence* s : {q.get(), looseQ.get()}) {
        EXPECT_EQ(s->GetCount(), 1);
        EXPECT_EQ(adopt(s->GetSegment(0)).get(), nullptr);
        EXPECT_EQ(s->AddSegment(listed.get()), -1);
        s->SetEntryValue(0, 1.5);
        EXPECT_EQ(s->GetEntryValue(0), 1.5);
        s->RemoveEntry(0);
        EXPECT_EQ(s->GetCount(), 0);
    }
    // A clone for another component belongs to it: same id and values, its listeners told.
    Log log;
    VideoListener l("L", &log, false);
    other->AddListener(&l);
    log.clear();
    auto moved = adopt(static_cast<Segment*>(clone.get())->Clone(other.get()));
    EXPECT_EQ(idOf(moved.get()), 0u);
    EXPECT_EQ(src(moved.get()), "a");
    EXPECT_EQ(moved->GetLength(), 7u);
    moved->SetLength(8);
    EXPECT_EQ(other->GetSegmentCount(), 0u) << "a clone stays out of the list";
    EXPECT_EQ(log, Log{"length 7->8 L"});
    other->RemoveListener(&l);
    other.reset();
    moved->SetLength(9);
    EXPECT_EQ(adopt(static_cast<Segment*>(moved.get())->Clone(nullptr))->GetLength(), 9u);
}

TEST(SimpleVideoComponent, VideoProjectHoldsTheComponent)
{
    auto factory = adopt(orbx::CreateSimpleVideoDiscProjectFactory(manager()));
    EXPECT_EQ(take(factory->GetName()), "Video-Disc Project");
    auto project = adopt(factory->Create());
    ASSERT_TRUE(project);
    for (std::int32_t number : {0, 53, 125}) {
        void* out = nullptr;
        ASSERT_TRUE(project->QueryInterface(number, &out)) << number;
        EXPECT_EQ(out, static_cast<void*>(project.get())) << number;
        static_cast<orbx::IInterface*>(out)->Release();
    }
    auto* face = static_cast<orbx::ISimpleVideoProject*>(static_cast<void*>(project.get()));
    EXPECT_EQ(take(face->GetType()), "project.simplevideo");
    EXPECT_EQ(componentTypes(face->EnumComponents(str("simplevideo").get())), Names{"SimpleVideo"});
    auto video = adopt(face->GetSimpleVideoComponent());
    ASSERT_TRUE(video);
    EXPECT_EQ(adopt(video->GetProject()).get(), project.get());
    for (std::int32_t number : {0, 56, 121, 140}) {
        void* out = nullptr;
        ASSERT_TRUE(video->QueryInterface(number, &out)) << number;
        EXPECT_EQ(out, static_cast<void*>(video.get())) << number;
        static_cast<orbx::IInterface*>(out)->Release();
    }
    project.reset();
    EXPECT_EQ(adopt(video->GetProject()).get(), nullptr);
}

} // namespace
