// The slots of projects, their kind faces, the factory registry and the disc-image
// component, called by index through the raw table as a host built by another compiler
// calls them; and a project listener made of a bare table.
#include "ProjectTestSupport.h"

#include "../core/OrbxDll.h"

#include "project/CAudioComponent_Impl.h"
#include "project/CDiscImageComponent_Impl.h"
#include "project/CSimpleVideoComponent_Impl.h"
#include "project/ProjectFactories.h"

#include <gtest/gtest.h>

using namespace projecttest;
using orbxtest::callSlot;

namespace {

using P = void*;

struct RawListener {
    void* const* table;
    std::vector<int> slots;
};

template <int Slot, class R, class... A> R __attribute__((thiscall)) record(RawListener* self, A...)
{
    self->slots.push_back(Slot);
    if constexpr (!std::is_void_v<R>)
        return R(1);
}

bool __attribute__((thiscall)) noInterface(RawListener*, std::int32_t, void** out)
{
    *out = nullptr;
    return false;
}

template <class F> void* entry(F f) { return reinterpret_cast<void*>(f); }

// IProjectListener, slots 0 to 5.
void* const kProjectListenerTable[] = {
    entry(&record<0, std::int32_t>), entry(&record<1, std::int32_t>), entry(&noInterface),
    entry(&record<3, bool, P>),      entry(&record<4, void, P>),      entry(&record<5, void, P, P>),
};

// Counts that the listener does not note: the component releases what slot 2 gives.
std::int32_t __attribute__((thiscall)) unnotedCount(RawListener*) { return 1; }

bool __attribute__((thiscall)) answerSelf(RawListener* self, std::int32_t, void** out)
{
    *out = self;
    return true;
}

// ISimpleVideoComponentListener2, slots 0 to 18; slot 2 answers every number (142 too).
void* const kVideoListenerTable[] = {
    entry(&unnotedCount),                     entry(&unnotedCount),
    entry(&answerSelf),                       entry(&record<3, bool, P>),
    entry(&record<4, void, P>),               entry(&record<5, void, P, P>),
    entry(&record<6, void>),                  entry(&record<7, void, P, P>),
    entry(&record<8, void, P, P, std::uint64_t>), entry(&record<9, void, P, P, orbx::FileTimeValue>),
    entry(&record<10, void, P, P, double>),   entry(&record<11, void, P, P, std::int32_t>),
    entry(&record<12, void, P, P, std::int32_t>), entry(&record<13, void, P, P>),
    entry(&record<14, void, P, P>),           entry(&record<15, void, P, P>),
    entry(&record<16, void, P, P, P, std::int32_t>), entry(&record<17, void, P, P, P, std::int32_t>),
    entry(&record<18, void, P, P, P, std::int32_t, double>),
};

// IDiscImageComponentListener, slots 0 to 8.
void* const kImageListenerTable[] = {
    entry(&record<0, std::int32_t>), entry(&record<1, std::int32_t>), entry(&noInterface),
    entry(&record<3, bool, P>),      entry(&record<4, void, P>),      entry(&record<5, void, P, P>),
    entry(&record<6, void, P, P>),   entry(&record<7, void, P>),      entry(&record<8, void, P>),
};

TEST(ProjectSlots, MultiFactoryAndDataProjectAsAHostCallsThem)
{
    void* multi = orbx::CreateMultiFactory();
    void* factory = orbx::CreateDataDiscProjectFactory(manager());
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(factory, 4)), "Data-Disc Project");   // GetName
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(factory, 5)), "project.datadisc");    // GetType
    callSlot<void>(multi, 4, factory);                                                  // Add
    auto id = str("PROJECT.DATADISC");
    void* project = callSlot<void*>(multi, 3, P(id.get()));                             // Create
    ASSERT_NE(project, nullptr);
    void* made = callSlot<void*>(project, 3);                                           // GetFactory
    EXPECT_EQ(made, factory);
    orbxtest::releaseSlot(made);
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(project, 4)), "project.datadisc");   // GetType
    void* e = callSlot<void*>(project, 5, P(nullptr));                                  // EnumComponents
    EXPECT_EQ(callSlot<std::int32_t>(e, 3), 2);
    orbxtest::releaseSlot(e);
    auto sub = str("multisession");
    RawListener raw{kProjectListenerTable, {}};
    callSlot<void>(project, 8, P(&raw));                                                // AddListener
    callSlot<void>(project, 6, P(sub.get()));                                           // SetSubType
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(project, 7)), "multisession");       // GetSubType
    callSlot<void>(project, 9, P(&raw));                                                // RemoveListener
    EXPECT_EQ(raw.slots, (std::vector<int>{3, 5, 4}));
    void* params = callSlot<void*>(project, 10);                                        // GetParams
    EXPECT_EQ(callSlot<std::int32_t>(params, 6), 0);                                    // GetImageMode
    orbxtest::releaseSlot(params);
    void* props = callSlot<void*>(project, 11);                                         // GetProperties
    EXPECT_NE(props, nullptr);
    orbxtest::releaseSlot(props);
    void* data = callSlot<void*>(project, 12);                                          // GetDataComponent
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(data, 3)), "Data");
    orbxtest::releaseSlot(data);
    void* boot = callSlot<void*>(project, 13);                                          // GetElToritoComponent
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(boot, 3)), "ElTorito");
    orbxtest::releaseSlot(boot);
    callSlot<void>(multi, 5, factory);                                                  // Remove
    EXPECT_EQ(callSlot<void*>(multi, 3, P(id.get())), nullptr);
    orbxtest::releaseSlot(project);
    orbxtest::releaseSlot(factory);
    callSlot<void>(multi, 6, std::uint32_t(1));                                         // destructor
}

TEST(ProjectSlots, CopyProjectAndDiscImageComponentAsAHostCallsThem)
{
    void* factory = orbx::CreateCopyDiscProjectFactory(manager());
    void* project = callSlot<void*>(factory, 3);                                        // Create
    void* e = callSlot<void*>(project, 5, P(nullptr));
    EXPECT_EQ(callSlot<std::int32_t>(e, 3), 0);
    orbxtest::releaseSlot(e);
    callSlot<void>(project, 12, std::uint32_t(1));                                      // destructor
    callSlot<void>(factory, 6, std::uint32_t(1));                                       // destructor

    void* image = static_cast<orbx::IDiscImageComponent*>(orbx::CDiscImageComponent_Impl::create(manager(), nullptr));
    RawListener raw{kImageListenerTable, {}};
    callSlot<void>(image, 6, P(&raw));                                                  // AddListener
    auto url = str("file:///Z:/x.iso");
    callSlot<void>(image, 8, P(url.get()));                                             // SetImageURL
    callSlot<void>(image, 9, P(nullptr));                                               // SetImageFormat
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(image, 10)), "file:///Z:/x.iso");    // GetImageURL
    EXPECT_EQ(callSlot<void*>(image, 11), nullptr);                                     // GetImageFormat
    callSlot<void>(image, 7, P(&raw));                                                  // RemoveListener
    EXPECT_EQ(raw.slots, (std::vector<int>{3, 5, 7, 6, 8, 4}));
    orbxtest::releaseSlot(image);
}

TEST(ProjectSlots, AudioComponentAndSegmentAsAHostCallsThem)
{
    void* audio = static_cast<orbx::IAudioComponent*>(orbx::CAudioComponent_Impl::create(manager(), nullptr));
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(audio, 3)), "Audio");               // GetType
    auto src = str("file:///Z:/a.wav");
    void* segment = callSlot<void*>(audio, 11, std::int32_t(-1), P(src.get()), false);  // InsertSegment
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(callSlot<std::uint32_t>(audio, 10), 1u);                                  // GetSegmentCount
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(segment, 3)), "file:///Z:/a.wav");   // GetSource
    EXPECT_EQ(callSlot<double>(segment, 13), -1.0);                                     // GetPause
    callSlot<void>(segment, 14, 2.5);                                                   // SetPause
    callSlot<void>(segment, 9, 60.0);                                                   // SetDuration
    EXPECT_EQ(callSlot<double>(segment, 8), 60.0);                                      // GetDuration
    callSlot<void>(segment, 7, std::uint64_t(1234));                                    // SetLength
    EXPECT_EQ(callSlot<std::uint64_t>(segment, 6), 1234u);                              // GetLength
    void* clone = callSlot<void*>(segment, 16);                                         // Clone
    EXPECT_EQ(callSlot<double>(clone, 13), 2.5);
    orbxtest::releaseSlot(clone);
    void* again = callSlot<void*>(audio, 9, std::int32_t(0));                           // GetSegment
    EXPECT_EQ(again, segment);
    callSlot<void>(audio, 13, segment);                                                 // RemoveSegment
    EXPECT_EQ(callSlot<std::uint32_t>(audio, 10), 0u);
    orbxtest::releaseSlot(again);
    orbxtest::releaseSlot(audio);
}

TEST(ProjectSlots, KindFacesGiveTheirComponentInSlot12)
{
    struct Case {
        orbx::IFactory* (*make)(orbx::IManager*);
        const char* component;
    };
    const Case cases[] = {
        {orbx::CreateDataDiscProjectFactory, "Data"},
        {orbx::CreateDataDiscExProjectFactory, "Data"},
        {orbx::CreateAudioDiscProjectFactory, "Audio"},
        {orbx::CreateDiscImageProjectFactory, "DiscImage"},
        {orbx::CreateSimpleVideoDiscProjectFactory, "SimpleVideo"},
    };
    for (const Case& c : cases) {
        void* factory = c.make(manager());
        void* project = callSlot<void*>(factory, 3);                                    // Create
        ASSERT_NE(project, nullptr) << c.component;
        void* component = callSlot<void*>(project, 12);                                 // Get...Component
        ASSERT_NE(component, nullptr) << c.component;
        EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(component, 3)), c.component);   // GetType
        void* owner = callSlot<void*>(component, 4);                                   // GetProject
        EXPECT_EQ(owner, project) << c.component;
        orbxtest::releaseSlot(owner);
        orbxtest::releaseSlot(component);
        orbxtest::releaseSlot(project);
        orbxtest::releaseSlot(factory);
    }
}

TEST(ProjectSlots, SimpleVideoComponentSegmentAndSequenceAsAHostCallsThem)
{
    void* video = static_cast<orbx::ISimpleVideoComponent*>(orbx::CSimpleVideoComponent_Impl::create(manager(), nullptr));
    RawListener raw{kVideoListenerTable, {}};
    callSlot<void>(video, 6, P(&raw));                                                  // AddListener
    auto target = str("video.supervcd"), label = str("TRIP");
    callSlot<void>(video, 8, P(target.get()));                                          // SetTargetType
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(video, 9)), "video.supervcd");       // GetTargetType
    callSlot<void>(video, 10, P(label.get()));                                          // SetVolumeLabel
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(video, 11)), "TRIP");                // GetVolumeLabel
    auto src = str("file:///Z:/a.mpg");
    void* segment = callSlot<void*>(video, 15, std::int32_t(-1), P(src.get()), false);  // InsertSegment
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(callSlot<std::uint32_t>(video, 14), 1u);                                  // GetSegmentCount
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(segment, 3)), "file:///Z:/a.mpg");   // GetSource
    callSlot<void>(segment, 5, 12.0);                                                   // SetDuration
    EXPECT_EQ(callSlot<double>(segment, 4), 12.0);                                      // GetDuration
    callSlot<void>(segment, 7, orbx::FileTimeValue{0, 5});                              // SetSourceTime
    callSlot<void>(segment, 9, std::uint64_t(4096));                                    // SetLength
    EXPECT_EQ(callSlot<std::uint64_t>(segment, 8), 4096u);                              // GetLength
    EXPECT_EQ(callSlot<std::uint32_t>(segment, 12), 0u);                                // GetId
    void* clone = callSlot<void*>(segment, 11, P(nullptr));                             // Clone
    EXPECT_EQ(callSlot<std::uint64_t>(clone, 8), 4096u);
    orbxtest::releaseSlot(clone);
    callSlot<void>(video, 17, segment, std::int32_t(-1));                               // MoveSegment
    void* e = callSlot<void*>(video, 12);                                               // EnumSegments
    EXPECT_EQ(callSlot<std::int32_t>(e, 3), 1);
    orbxtest::releaseSlot(e);

    void* sequence = callSlot<void*>(video, 18);                                        // CreateSequence
    EXPECT_EQ(callSlot<std::int32_t>(sequence, 3, segment), 0);                         // AddSegment
    EXPECT_EQ(callSlot<std::int32_t>(sequence, 6), 1);                                  // GetCount
    callSlot<void>(sequence, 7, std::int32_t(0), 2.5);                                  // SetEntryValue
    EXPECT_EQ(callSlot<double>(sequence, 8, std::int32_t(0)), 2.5);                     // GetEntryValue
    void* again = callSlot<void*>(sequence, 5, std::int32_t(0));                        // GetSegment
    EXPECT_EQ(again, segment);
    orbxtest::releaseSlot(again);
    void* copy = callSlot<void*>(sequence, 10, P(nullptr));                             // Clone
    EXPECT_EQ(callSlot<double>(copy, 8, std::int32_t(0)), 2.5);
    orbxtest::releaseSlot(copy);
    e = callSlot<void*>(video, 20);                                                     // EnumSequences
    EXPECT_EQ(callSlot<std::int32_t>(e, 3), 1);
    orbxtest::releaseSlot(e);
    callSlot<void>(video, 16, segment);                                                 // RemoveSegment
    EXPECT_EQ(callSlot<std::int32_t>(sequence, 6), 0);
    callSlot<void>(video, 19, sequence);                                                // RemoveSequence
    callSlot<void>(video, 7, P(&raw));                                                  // RemoveListener
    // OnTargetTypeChanging in 5 and OnVolumeLabelChanging in 7, with slot 6 between them
    // never called; each sequence notification in its own slot.
    EXPECT_EQ(raw.slots, (std::vector<int>{3, 5, 7, 11, 10, 9, 8, 12, 16, 18, 13, 17, 4}));
    orbxtest::releaseSlot(video);
}

} // namespace
