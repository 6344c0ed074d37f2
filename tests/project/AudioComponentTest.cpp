// The audio component and its segments: inserting, moving and removing with the indexes
// and references each step uses, setters told before they store, clones, and segments that
// outlive their component.
#include "FailingAllocations.h"
#include "ProjectTestSupport.h"

#include "orbx/IEnum.h"
#include "project/CAudioComponent_Impl.h"
#include "orbx/IAudioComponentListener.h"
#include "orbx/IAudioProject.h"
#include "orbx/IFilterDesc.h"
#include "project/ProjectFactories.h"

#include <gtest/gtest.h>

using namespace projecttest;
using orbx::CAudioComponent_Impl;
using orbx::IAudioSegment;
using orbx::Ref;

namespace {

class TestFilter final : public orbx::IFilterDesc {
public:
    std::int32_t AddRef() override { return ++count; }
    std::int32_t Release() override { return --count; }
    bool QueryInterface(std::int32_t number, void** out) override
    {
        *out = number == 0 ? this : nullptr;
        if (*out)
            AddRef();
        return *out != nullptr;
    }
    orbx::IFactory* GetFactory() override { return nullptr; }
    orbx::IString* GetTypeId() override { return nullptr; }
    orbx::IBLOBProperties* Save() override { return nullptr; }
    void Load(orbx::IBLOBProperties*) override {}
    std::int32_t count = 1;
};

// Notes each call with the segment's source name and, for the Changing calls, the value the
// segment still answers and the new one.
class AudioListener final : public CountedListener<orbx::IAudioComponentListener> {
public:
    using CountedListener::CountedListener;
    void OnSegmentInserted(orbx::IAudioComponent*, IAudioSegment* s, std::int32_t i) override
    {
        note("insert " + src(s) + " " + std::to_string(i));
    }
    void OnSegmentLengthChanging(orbx::IAudioComponent*, IAudioSegment* s, std::uint64_t v) override
    {
        note("length " + std::to_string(s->GetLength()) + "->" + std::to_string(v));
    }
    void OnSegmentSourceTimeChanging(orbx::IAudioComponent*, IAudioSegment* s, orbx::FileTimeValue v) override
    {
        orbx::FileTimeValue old{};
        s->GetSourceTime(&old);
        note("time " + std::to_string(old.utc) + "->" + std::to_string(v.utc));
    }
    void OnSegmentDurationChanging(orbx::IAudioComponent*, IAudioSegment* s, double v) override
    {
        note("duration " + std::to_string(int(s->GetDuration())) + "->" + std::to_string(int(v)));
    }
    void OnSegmentRemoving(orbx::IAudioComponent*, IAudioSegment* s) override { note("remove " + src(s)); }
    void OnFilterInserted(orbx::IAudioComponent*, IAudioSegment* s, orbx::IFilterDesc*, std::int32_t i) override
    {
        note("filter+ " + src(s) + " " + std::to_string(i));
    }
    void OnSegmentMoved(orbx::IAudioComponent*, IAudioSegment* s, std::int32_t i) override
    {
        note("move " + src(s) + " " + std::to_string(i));
    }
    void OnFilterRemoving(orbx::IAudioComponent*, IAudioSegment* s, orbx::IFilterDesc*) override
    {
        note("filter- " + src(s));
    }
    void OnSegmentPauseChanging(orbx::IAudioComponent*, IAudioSegment* s, double v) override
    {
        note("pause " + std::to_string(int(s->GetPause())) + "->" + std::to_string(int(v)));
    }

private:
    static std::string src(IAudioSegment* s) { return take(s->GetSource()); }
};

Ref<CAudioComponent_Impl> newAudio() { return adopt(CAudioComponent_Impl::create(manager(), nullptr)); }

std::vector<std::string> sources(CAudioComponent_Impl* audio)
{
    std::vector<std::string> out;
    auto e = adopt(audio->EnumSegments());
    while (e->HasMore())
        out.push_back(take(adopt(static_cast<IAudioSegment*>(e->Next(orbx::iid::AudioSegment)))->GetSource()));
    return out;
}

Ref<IAudioSegment> append(CAudioComponent_Impl* audio, const char* source)
{
    return adopt(audio->InsertSegment(-1, str(source).get(), true));
}

using Names = std::vector<std::string>;

TEST(AudioComponent, InsertReportsTheIndexItUsed)
{
    Log log;
    AudioListener l("L", &log);
    auto audio = newAudio();
    EXPECT_EQ(take(audio->GetType()), "Audio");
    audio->AddListener(&l);
    log.clear();
    auto a = append(audio.get(), "a");
    EXPECT_EQ(audio->GetSegmentCount(), 1u);
    EXPECT_TRUE(adopt(audio->InsertSegment(1, str("b").get(), false)));
    EXPECT_TRUE(adopt(audio->InsertSegment(0, str("c").get(), false)));
    EXPECT_TRUE(adopt(audio->InsertSegment(-7, str("d").get(), false)));
    EXPECT_FALSE(adopt(audio->InsertSegment(9, str("e").get(), false)));
    EXPECT_EQ(log, (Log{"insert a 0 L", "insert b 1 L", "insert c 0 L", "insert d 3 L"}));
    EXPECT_EQ(sources(audio.get()), (Names{"c", "a", "b", "d"}));
    for (std::int32_t bad : {-1, 4, 100})
        EXPECT_EQ(audio->GetSegment(bad), nullptr);
    EXPECT_EQ(adopt(audio->GetSegment(1)).get(), a.get());
    audio->RemoveListener(&l);
}

TEST(AudioComponent, MoveCountsTheListWithoutTheMovedSegment)
{
    struct Case {
        std::int32_t from;
        std::int32_t to;
        Names order;
        bool told;
    };
    const Case cases[] = {
        {0, 2, {"b", "c", "a"}, true}, {0, -1, {"b", "c", "a"}, true}, {2, 0, {"c", "a", "b"}, true},
        {1, 1, {"a", "b", "c"}, true}, {0, 3, {"a", "b", "c"}, false}, {0, -2, {"a", "b", "c"}, false},
    };
    for (const Case& c : cases) {
        Log log;
        AudioListener l("L", &log);
        auto audio = newAudio();
        for (const char* s : {"a", "b", "c"})
            append(audio.get(), s);
        audio->AddListener(&l);
        log.clear();
        auto moved = adopt(audio->GetSegment(c.from));
        audio->MoveSegment(moved.get(), c.to);
        EXPECT_EQ(sources(audio.get()), c.order) << c.from << "->" << c.to;
        EXPECT_EQ(log.size(), c.told ? 1u : 0u) << c.from << "->" << c.to;
        if (c.told) {
            EXPECT_EQ(log[0], "move " + take(moved->GetSource()) + " " + std::to_string(c.to) + " L");
        }
        audio->RemoveListener(&l);
    }
}

TEST(AudioComponent, RemoveTakesTheListsAndTheCallersReference)
{
    Log log;
    AudioListener l("L", &log);
    auto audio = newAudio(), other = newAudio();
    IAudioSegment* first = audio->InsertSegment(-1, str("a").get(), false);
    IAudioSegment* kept = audio->GetSegment(0);     // a second reference of the caller
    audio->AddListener(&l);
    log.clear();
    audio->RemoveSegment(first);                    // hands over the first reference
    EXPECT_EQ(audio->GetSegmentCount(), 0u);
    EXPECT_EQ(log, Log{"remove a L"});
    EXPECT_EQ(take(kept->GetSource()), "a");
    EXPECT_EQ(kept->AddRef(), 2) << "only the caller's second reference is left";
    kept->Release();

    auto foreign = adopt(other->InsertSegment(-1, str("b").get(), false));
    foreign->AddRef();
    audio->RemoveSegment(foreign.get());
    EXPECT_EQ(foreign->Release(), 2) << "another component's segment: nothing released";
    EXPECT_EQ(other->GetSegmentCount(), 1u);

    // The removed segment still tells its component.
    log.clear();
    kept->SetPause(2.0);
    EXPECT_EQ(log, Log{"pause -1->2 L"});
    audio->RemoveListener(&l);
    kept->Release();
}

TEST(AudioComponent, SettersTellBeforeTheyStore)
{
    Log log;
    AudioListener l("L", &log);
    auto audio = newAudio();
    auto s = append(audio.get(), "file:///Z:/a.wav");
    // No source information is there: zero values and no pause.
    EXPECT_EQ(s->GetDuration(), 0.0);
    EXPECT_EQ(s->GetLength(), 0u);
    orbx::FileTimeValue t{1, 1};
    s->GetSourceTime(&t);
    EXPECT_EQ(t.utc, 0u);
    EXPECT_EQ(t.localOffset, 0);
    EXPECT_EQ(s->GetPause(), -1.0);
    audio->AddListener(&l);
    log.clear();
    s->SetDuration(180.0);
    s->SetDuration(181.0);
    s->SetLength(4096);
    s->SetSourceTime({0, 77});
    s->SetPause(0.0);
    EXPECT_EQ(log, (Log{"duration 0->180 L", "duration 180->181 L", "length 0->4096 L", "time 0->77 L",
                        "pause -1->0 L"}));
    EXPECT_EQ(s->GetDuration(), 181.0);
    audio->RemoveListener(&l);
}

TEST(AudioComponent, FiltersAndClones)
{
    Log log;
    AudioListener l("L", &log);
    TestFilter f1, f2;
    auto audio = newAudio();
    auto s = append(audio.get(), "a");
    audio->AddListener(&l);
    log.clear();
    s->InsertFilter(-1, &f1);
    s->InsertFilter(0, &f2);
    EXPECT_EQ(f1.count + f2.count, 4);
    s->SetPause(3.0);
    auto* segment = static_cast<CAudioComponent_Impl::CSegment*>(s.get());
    auto clone = adopt(segment->Clone());
    EXPECT_EQ(audio->GetSegmentCount(), 1u) << "a clone stays out of the list";
    EXPECT_EQ(clone->GetPause(), 3.0);
    EXPECT_EQ(f1.count + f2.count, 6);
    auto e = adopt(clone->EnumFilters());
    EXPECT_EQ(adopt(e->Next(0)).get(), static_cast<orbx::IInterface*>(&f2));
    s->RemoveFilter(&f1);
    s->RemoveFilter(&f1);
    EXPECT_EQ(log, (Log{"filter+ a 0 L", "filter+ a 0 L", "pause -1->3 L", "filter+ a 0 L", "filter+ a 1 L",
                        "filter- a L"}));
    e.reset();
    clone.reset();
    s.reset();
    audio.reset();
    EXPECT_EQ(f1.count + f2.count, 2);
    EXPECT_EQ(l.heldByOthers(), 0);
}

// A clone that cannot be made whole is not made: each allocation of Clone fails in turn, and
// what comes back (if anything) carries every filter of its original.
TEST(AudioComponent, ACloneWithoutMemoryIsNullNeverShortOfAFilter)
{
    TestFilter f[3];
    auto audio = newAudio();
    auto s = append(audio.get(), "a");
    for (TestFilter& filter : f)
        s->InsertFilter(-1, &filter);
    auto* segment = static_cast<CAudioComponent_Impl::CSegment*>(s.get());
    for (int n = 0;; ++n) {
        ASSERT_LT(n, 20);
        Ref<IAudioSegment> clone;
        bool threw = false;
        failAllocation(n);
        try {
            clone = adopt(segment->Clone());
        } catch (...) {
            threw = true;
        }
        const bool failed = allocationFailed();
        failAllocation(-1);
        EXPECT_FALSE(threw) << "allocation " << n << " failed out of Clone";
        if (clone) {
            EXPECT_EQ(adopt(clone->EnumFilters())->GetCount(), 3) << n;
        }
        if (!failed) {
            EXPECT_TRUE(clone);
            break;
        }
    }
    EXPECT_EQ(f[0].count + f[1].count + f[2].count, 6) << "only the original holds the filters";
}

// A host that changes a list while it enumerates reads on in the list as it was, and the
// enumeration keeps what it hands out: the segment and the filter taken away meanwhile too.
TEST(AudioComponent, AnEnumerationReadsTheListAsItWasWhileSegmentsAndFiltersComeAndGo)
{
    auto audio = newAudio();
    auto a = append(audio.get(), "a");
    IAudioSegment* b = audio->InsertSegment(-1, str("b").get(), false);  // handed over to RemoveSegment
    auto c = append(audio.get(), "c");
    auto segments = adopt(audio->EnumSegments());
    auto next = [&] {
        auto s = adopt(static_cast<IAudioSegment*>(segments->Next(orbx::iid::AudioSegment)));
        return s ? take(s->GetSource()) : "<null>";
    };
    EXPECT_EQ(next(), "a");
    audio->RemoveSegment(b);
    append(audio.get(), "d");
    EXPECT_EQ(next(), "b") << "the removed segment lives on in the enumeration";
    EXPECT_EQ(next(), "c");
    EXPECT_FALSE(segments->HasMore());
    EXPECT_EQ(segments->GetCount(), 3);
    EXPECT_EQ(sources(audio.get()), (Names{"a", "c", "d"})) << "a new enumeration sees the change";

    TestFilter f[4];
    for (int i = 0; i < 3; ++i)
        a->InsertFilter(-1, &f[i]);
    auto filters = adopt(a->EnumFilters());
    EXPECT_EQ(adopt(filters->Next(0)).get(), static_cast<orbx::IInterface*>(&f[0]));
    a->RemoveFilter(&f[1]);
    a->InsertFilter(-1, &f[3]);
    EXPECT_EQ(adopt(filters->Next(0)).get(), static_cast<orbx::IInterface*>(&f[1]));
    EXPECT_EQ(adopt(filters->Next(0)).get(), static_cast<orbx::IInterface*>(&f[2]));
    EXPECT_FALSE(filters->HasMore());
    EXPECT_EQ(f[1].count, 2) << "the enumeration holds the removed filter";
    filters.reset();
    EXPECT_EQ(f[1].count, 1);
    segments.reset();
    a.reset();
    c.reset();
    audio.reset();
    EXPECT_EQ(f[0].count + f[2].count + f[3].count, 3) << "every reference given back";
}

TEST(AudioComponent, SegmentsThatOutliveTheComponentOnlyStore)
{
    auto audio = newAudio();
    auto inList = append(audio.get(), "a");
    auto removed = append(audio.get(), "b");
    removed->AddRef();
    audio->RemoveSegment(removed.get());
    auto clone = adopt(static_cast<CAudioComponent_Impl::CSegment*>(inList.get())->Clone());
    audio.reset();
    for (IAudioSegment* s : {inList.get(), removed.get(), clone.get()}) {
        s->SetDuration(5.0);
        s->SetPause(1.0);
        EXPECT_EQ(s->GetDuration(), 5.0);
    }
    auto orphan = adopt(static_cast<CAudioComponent_Impl::CSegment*>(clone.get())->Clone());
    EXPECT_EQ(orphan->GetPause(), 1.0);
}

TEST(AudioComponent, AudioProjectAnswersItsFaceFor53)
{
    auto factory = adopt(orbx::CreateAudioDiscProjectFactory(manager()));
    auto project = adopt(factory->Create());
    ASSERT_TRUE(project);
    void* out = nullptr;
    ASSERT_TRUE(project->QueryInterface(orbx::iid::Project, &out));
    auto* face = static_cast<orbx::IAudioProject*>(out);
    EXPECT_EQ(out, static_cast<void*>(project.get()));
    EXPECT_EQ(take(face->GetType()), "project.audiodisc");
    auto audio = adopt(face->GetAudioComponent());
    ASSERT_TRUE(audio);
    EXPECT_EQ(take(audio->GetType()), "Audio");
    auto params = adopt(face->GetParams());
    EXPECT_TRUE(params->IsImageModeFixed());
    face->Release();
}

} // namespace
