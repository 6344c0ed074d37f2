// The El Torito component: texts stored as given, Changing before and Changed after every
// set, listeners by entry.
#include "DataTestSupport.h"

#include "orbx/InterfaceNumbers.h"
#include "orbx/IBLOBProperties.h"

#include <gtest/gtest.h>

using namespace projecttest;
using orbx::CElToritoComponent;

namespace {

// The component comes with one reference, which adopt takes over. The project may be null, and
// most tests here need none.
orbx::Ref<CElToritoComponent> newElTorito(orbx::IInterface* project = nullptr)
{
    return adopt(CElToritoComponent::create(manager(), project));
}

TEST(ElToritoComponent, NewComponent)
{
    FakeProject project;
    auto c = newElTorito(&project);
    ASSERT_TRUE(c);
    EXPECT_EQ(take(c->GetType()), "ElTorito");
    EXPECT_EQ(c->GetBootImageSource(), nullptr);
    EXPECT_EQ(c->GetBootOptions(), nullptr);
    // GetProject hands out a counted reference, so it is adopted even for a mere comparison of
    // addresses.
    EXPECT_EQ(adopt(c->GetProject()).get(), &project);
    EXPECT_TRUE(adopt(c->GetProperties()));
    // All three interface numbers must lead to one and the same pointer. The comparison is made on
    // plain addresses, since a second base with an address of its own would otherwise go
    // unnoticed.
    for (std::int32_t n : {orbx::iid::Main, orbx::iid::Component, orbx::iid::ElToritoComponent}) {
        orbx::Ref<orbx::IInterface> face;
        EXPECT_TRUE(c->QueryInterface(n, face.out())) << n;
        EXPECT_EQ(static_cast<void*>(face.get()), static_cast<orbx::IElToritoComponent*>(c.get())) << n;
    }
    orbx::Ref<orbx::IInterface> none;
    EXPECT_FALSE(c->QueryInterface(orbx::iid::DataComponent, none.out()));
    // After this the component answers null for its project, although the project object itself
    // still exists.
    c->ClearProject();
    EXPECT_EQ(c->GetProject(), nullptr);
}

TEST(ElToritoComponent, EverySetIsAnnouncedBeforeAndAfter)
{
    Log log;
    ElToritoListener l("L", &log);
    auto c = newElTorito();
    EXPECT_TRUE(c->AddListener(&l));
    auto options = str("bootimage.raw:x86;noemulation;0;4;");
    c->SetBootOptions(options.get());
    // The same value again is still announced, with equal texts on both sides of the arrow.
    c->SetBootOptions(options.get());
    c->SetBootOptions(nullptr);
    c->SetBootImageSource(str("file:///Z:/boot.img").get());
    EXPECT_EQ(log, (Log{"attach L",
                        "options <null>->bootimage.raw:x86;noemulation;0;4; L",
                        "options= bootimage.raw:x86;noemulation;0;4; L",
                        "options bootimage.raw:x86;noemulation;0;4;->bootimage.raw:x86;noemulation;0;4; L",
                        "options= bootimage.raw:x86;noemulation;0;4; L",
                        "options bootimage.raw:x86;noemulation;0;4;-><null> L", "options= <null> L",
                        "source <null>->file:///Z:/boot.img L", "source= file:///Z:/boot.img L"}));
    EXPECT_EQ(c->GetBootOptions(), nullptr);
    c->RemoveListener(&l);
}

TEST(ElToritoComponent, ListenerTwiceIsToldTwiceAndDetachedOnDestruction)
{
    Log log;
    ElToritoListener l("L", &log);
    // Refuses the attachment, but calls the base first, so that "attach R" still gets into the
    // log.
    struct Refuser final : CountedListener<orbx::IElToritoComponentListener> {
        using CountedListener::CountedListener;
        bool OnAttached(orbx::IInterface* s) override
        {
            CountedListener::OnAttached(s);
            return false;
        }
        void OnBootImageSourceChanging(orbx::IElToritoComponent*, orbx::IString*) override {}
        void OnBootOptionsChanging(orbx::IElToritoComponent*, orbx::IString*) override {}
        void OnBootImageSourceChanged(orbx::IElToritoComponent*) override {}
        void OnBootOptionsChanged(orbx::IElToritoComponent*) override {}
    } refuser("R", &log);
    {
        auto c = newElTorito();
        EXPECT_TRUE(c->AddListener(&l));
        EXPECT_TRUE(c->AddListener(&l));
        // The refusal reaches the caller, yet the entry stays in the list: R gets its "detach R"
        // when the component is destroyed.
        EXPECT_FALSE(c->AddListener(&refuser)) << "AddListener answers what OnAttached answered";
        // Both entries of l hear Changing before either hears Changed, and setting null over null
        // is announced as well.
        c->SetBootImageSource(nullptr);
        // Takes out one of the two entries, so the next set is logged once and not twice.
        c->RemoveListener(&l);
        c->SetBootOptions(nullptr);
        // One entry of l is still in the list here, yet it holds no reference. The listeners
        // therefore have to outlive the component, which is why they stand outside this block.
        EXPECT_EQ(l.heldByOthers(), 0);
    }
    EXPECT_EQ(log, (Log{"attach L", "attach L", "attach R", "source <null>-><null> L", "source <null>-><null> L",
                        "source= <null> L", "source= <null> L", "detach L", "options <null>-><null> L",
                        "options= <null> L", "detach L", "detach R"}));
}

} // namespace
