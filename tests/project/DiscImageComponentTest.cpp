// The disc-image component: both notifications for every set (also of the same value),
// what the getters answer inside them, clearing, and CopyFrom.
#include "ProjectTestSupport.h"

#include "orbx/IBLOBProperties.h"
#include "orbx/IFileFormat.h"
#include "project/CDiscImageComponent_Impl.h"
#include "orbx/IDiscImageComponentListener.h"

#include <gtest/gtest.h>

using namespace projecttest;
using orbx::Ref;

namespace {

// A file format of the test's; only its identity matters here.
class TestFormat final : public orbx::IFileFormat {
public:
    // Counts are kept for real, so that a test can read how many references the component holds.
    // Release never deletes, which lets the format live on the stack and be asked for its count
    // after the component is gone.
    std::int32_t AddRef() override { return ++count; }
    std::int32_t Release() override { return --count; }
    bool QueryInterface(std::int32_t, void** out) override
    {
        *out = nullptr;
        return false;
    }
    orbx::IString* GetName() override { return nullptr; }
    orbx::IString* GetId() override { return nullptr; }
    orbx::IEnum* GetExtensions() override { return nullptr; }
    void DeletingDestructor(std::uint32_t) override {}
    // Starts at 1 for the test's own reference, so a component that holds the format brings it to
    // 2.
    std::int32_t count = 1;
};

// Each method asks the component's getter while the notification runs. In a Changing line the left
// side is therefore the value still stored and the right side the one about to come; a Changed
// line shows what is stored afterwards.
class ImageListener final : public CountedListener<orbx::IDiscImageComponentListener> {
public:
    using CountedListener::CountedListener;
    void OnImageURLChanging(orbx::IDiscImageComponent* c, orbx::IString* url) override
    {
        note("url " + take(c->GetImageURL()) + "->" + text(url));
    }
    void OnImageFormatChanging(orbx::IDiscImageComponent* c, orbx::IFileFormat* f) override
    {
        // The getter hands out a counted reference. adopt takes it over and gives it back when the
        // statement ends; without that, the format counts checked below would be off by one for
        // each notification.
        note("format " + formatName(adopt(c->GetImageFormat()).get()) + "->" + formatName(f));
    }
    void OnImageURLChanged(orbx::IDiscImageComponent* c) override { note("url= " + take(c->GetImageURL())); }
    void OnImageFormatChanged(orbx::IDiscImageComponent* c) override
    {
        note("format= " + formatName(adopt(c->GetImageFormat()).get()));
    }

    // The format that is logged as "known". It has to be set before the first notification, or the
    // test's own format is logged as "other".
    orbx::IFileFormat* known = nullptr;

private:
    std::string formatName(orbx::IFileFormat* f) const { return !f ? "none" : f == known ? "known" : "other"; }
};

Ref<orbx::CDiscImageComponent_Impl> newImage() { return adopt(orbx::CDiscImageComponent_Impl::create(manager(), nullptr)); }

TEST(DiscImageComponent, EverySetIsAnnouncedBeforeAndAfter)
{
    Log log;
    ImageListener l("L", &log);
    TestFormat format;
    l.known = &format;
    auto image = newImage();
    EXPECT_EQ(take(image->GetType()), "DiscImage");
    EXPECT_EQ(take(image->GetImageURL()), "<null>");
    EXPECT_EQ(image->GetImageFormat(), nullptr);
    image->AddListener(&l);
    auto url = str("file:///Z:/disc.iso");
    image->SetImageURL(url.get());
    // The same string a second time: the component must not compare and keep quiet, so this set
    // gives its own pair of lines.
    image->SetImageURL(url.get());
    image->SetImageFormat(&format);
    // One reference is the test's, the second the component's. Setting null below gives the second
    // one back.
    EXPECT_EQ(format.count, 2);
    image->SetImageFormat(nullptr);
    EXPECT_EQ(format.count, 1);
    image->SetImageURL(nullptr);
    // One line for the attach, then two for each of the five sets, eleven in all.
    EXPECT_EQ(log, (Log{"attach L", "url <null>->file:///Z:/disc.iso L", "url= file:///Z:/disc.iso L",
                        "url file:///Z:/disc.iso->file:///Z:/disc.iso L", "url= file:///Z:/disc.iso L",
                        "format none->known L", "format= known L", "format known->none L", "format= none L",
                        "url file:///Z:/disc.iso-><null> L", "url= <null> L"}));
    EXPECT_EQ(image->GetImageFormat(), nullptr);
    log.clear();
    image->SetImageFormat(&format);
    // The last reference goes while a listener is attached and a format is set. The destructor
    // detaches the listener and releases the format, but announces no change of the format.
    image.reset();
    EXPECT_EQ(log, (Log{"format none->known L", "format= known L", "detach L"}));
    EXPECT_EQ(format.count, 1);
    EXPECT_EQ(l.heldByOthers(), 0);
}

TEST(DiscImageComponent, CopyFromReplacesPropertiesAndTellsNobody)
{
    Log log;
    ImageListener l("L", &log);
    TestFormat format;
    auto source = newImage(), target = newImage();
    source->SetImageURL(str("file:///Z:/a.iso").get());
    source->SetImageFormat(&format);
    // Taken before the copy and read after it, so CopyFrom has to change this very properties
    // object; putting another in its place would leave "mine" visible here.
    auto targetProps = adopt(target->GetProperties());
    ASSERT_TRUE(targetProps->SetValue(L"mine", "x", 1));
    target->AddListener(&l);
    // Drops the attach line, so that an empty log after the copy shows that CopyFrom notified
    // nobody.
    log.clear();

    target->CopyFrom(source.get());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(take(target->GetImageURL()), "file:///Z:/a.iso");
    EXPECT_EQ(adopt(target->GetImageFormat()).get(), &format);
    // One reference each for the test, the source and the target; the one taken in the line above
    // is already given back.
    EXPECT_EQ(format.count, 3);
    EXPECT_TRUE(targetProps->IsAbsent(L"mine")) << "a source without properties leaves none";

    auto sourceProps = adopt(source->GetProperties());
    ASSERT_TRUE(sourceProps->SetValue(L"theirs", "yz", 2));
    target->CopyFrom(source.get());
    const void* data = nullptr;
    std::uint64_t size = 0;
    EXPECT_TRUE(targetProps->GetValue(L"theirs", &data, &size));
    EXPECT_EQ(size, 2u);
    target->RemoveListener(&l);
}

} // namespace
