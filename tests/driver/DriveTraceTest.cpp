// The drive layer's trace reaches the manager's status device as message 67, and nothing
// happens while there is no manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orbx/IFeedback.h"
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "driver/DriveTrace.h"

namespace {

struct Trace {
    std::int32_t context1, context2, id;
    std::string text;
};

// Lives on the test's stack, so the count, which starts at 1 for the test itself, is only kept and
// never destroys the object.
class TraceFeedback final : public orbx::IFeedback {
public:
    std::int32_t AddRef() override { return ++count; }
    std::int32_t Release() override { return --count; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = (n == 0 || n == orbx::iid::Feedback) ? this : nullptr;
        // A caller that gets the pointer also gets a reference, which it has to release.
        if (*out)
            AddRef();
        return *out != nullptr;
    }
    bool OnMessage(orbx::IInterface*, std::int32_t c1, std::int32_t c2, std::int32_t id,
                   orbx::IProperties* parameters) override
    {
        std::string text;
        orbx::IInterface* value = nullptr;
        // GetInterfaceA hands out a reference, so the text is copied first and the value released
        // afterwards. A message without this parameter is still recorded, with an empty text.
        if (parameters && parameters->GetInterfaceA("MESSAGE", &value) && value) {
            text = static_cast<orbx::IString*>(value)->GetA();
            value->Release();
        }
        traces.push_back({c1, c2, id, text});
        return true;
    }
    bool OnProgress(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool OnProgress2(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool IsAborted(orbx::IInterface*, std::int32_t) override { return false; }
    bool OnSpeed(orbx::IInterface*, std::int32_t, std::uint64_t) override { return true; }
    // Does nothing, because memory on the stack must not be freed through the interface.
    void DeletingDestructor(std::uint32_t) override {}

    std::int32_t count = 1;
    std::vector<Trace> traces;
};

TEST(DriveTrace, PostsMessage67WithTheTextAndALineFeed)
{
    DriveTrace("before the manager %d", 1);  // nothing to reach, nothing happens

    void* out = nullptr;
    ASSERT_TRUE(ORBX_CreateManager(orbx::iid::Manager, &out));
    auto* manager = static_cast<orbx::IManager*>(out);
    TraceFeedback feedback;
    const std::uint8_t filters[5] = {};
    ASSERT_TRUE(manager->SetFeedback(&feedback, filters));

    DriveTrace("TrackNr.: %d", 3);
    // Far longer than the trace buffer: 1,022 of the 3,000 letters arrive, and the line feed makes
    // 1,023.
    DriveTrace("%s", std::string(3000, 'x').c_str());
    // Stops the test here if a trace is missing, since the lines below index both entries.
    ASSERT_EQ(feedback.traces.size(), 2u);
    EXPECT_EQ(feedback.traces[0].context1, 19);
    EXPECT_EQ(feedback.traces[0].context2, 4);
    EXPECT_EQ(feedback.traces[0].id, 67);
    EXPECT_EQ(feedback.traces[0].text, "TrackNr.: 3\n");
    // Cut to the buffer, the line feed kept.
    EXPECT_EQ(feedback.traces[1].text.size(), 1023u);
    EXPECT_EQ(feedback.traces[1].text.back(), '\n');

    // The feedback is detached while the manager still exists, so that the manager lets go of the
    // stack object before its own release and the clean-up.
    manager->SetFeedback(nullptr, nullptr);
    manager->Release();
    ORBX_Cleanup();
    DriveTrace("after the clean-up");  // the destroyed manager is never touched
    EXPECT_EQ(feedback.traces.size(), 2u);
}

} // namespace
