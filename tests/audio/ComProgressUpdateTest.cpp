// The progress object handed to plug-in streams: its query, its count and its reports.
#include "AudioTestSupport.h"

#include "audio/CComProgressUpdate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace orbx;
using audiotest::callStd;

namespace {

struct Seen {
    void* context = nullptr;
    float fraction = -1;
    bool answer = true;
};

bool __cdecl remember(void* context, float fraction)
{
    auto* seen = static_cast<Seen*>(context);
    seen->context = context;
    seen->fraction = fraction;
    return seen->answer;
}

TEST(ComProgressUpdate, AnswersOnlyItsOwnIdentifierWithoutAReference)
{
    auto* update = new CComProgressUpdate(nullptr, nullptr);
    void* out = nullptr;
    EXPECT_EQ(update->QueryInterface(guid::ProgressUpdate, &out), kPluginOk);
    EXPECT_EQ(out, static_cast<IProgressUpdate*>(update));
    EXPECT_EQ(update->AddRef(), 2u) << "the query added no reference";
    EXPECT_EQ(update->Release(), 1u);
    for (const PluginGuid& other : {guid::Unknown, guid::ConstFormatAudioStream, guid::AudioFormatList}) {
        out = &out;
        EXPECT_EQ(update->QueryInterface(other, &out), static_cast<PluginStatus>(0x80004002));
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(update->Release(), 0u);
}

TEST(ComProgressUpdate, ReleaseAnswersOneUntilItFrees)
{
    auto* update = new CComProgressUpdate(nullptr, nullptr);
    EXPECT_EQ(update->AddRef(), 2u);
    EXPECT_EQ(update->AddRef(), 3u);
    EXPECT_EQ(update->Release(), 1u);
    EXPECT_EQ(update->Release(), 1u);
    EXPECT_EQ(update->Release(), 0u);
}

TEST(ComProgressUpdate, CountsAtomically)
{
    auto* update = new CComProgressUpdate(nullptr, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([update] {
            for (int i = 0; i < 20000; ++i) {
                update->AddRef();
                update->Release();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(update->AddRef(), 2u);
    update->Release();
    EXPECT_EQ(update->Release(), 0u);
}

TEST(ComProgressUpdate, ForwardsReportsAndStoresTheAnswer)
{
    Seen seen;
    auto* update = new CComProgressUpdate(&seen, &remember);
    std::uint32_t goOn = 7;
    EXPECT_EQ(update->OnProgress(0.25f, &goOn), kPluginOk);
    EXPECT_EQ(seen.context, &seen);
    EXPECT_EQ(seen.fraction, 0.25f);
    EXPECT_EQ(goOn, 1u);
    seen.answer = false;
    EXPECT_EQ(update->OnProgress(0.75f, &goOn), kPluginOk) << "a stop request is no failure";
    EXPECT_EQ(goOn, 0u);
    EXPECT_EQ(update->OnProgress(1.0f, nullptr), kPluginOk);
    EXPECT_EQ(seen.fraction, 1.0f);
    update->Release();

    auto* silent = new CComProgressUpdate(nullptr, nullptr);
    goOn = 7;
    EXPECT_EQ(silent->OnProgress(0.5f, &goOn), kPluginOk);
    EXPECT_EQ(goOn, 7u) << "without a callback there is no answer to store";
    silent->Release();
}

TEST(ComProgressUpdate, SlotsByIndexAreStdcall)
{
    Seen seen;
    auto* update = new CComProgressUpdate(&seen, &remember);
    void* out = nullptr;
    EXPECT_EQ(callStd<PluginStatus>(update, 0, &guid::ProgressUpdate, &out), kPluginOk);
    EXPECT_EQ(out, update);
    EXPECT_EQ(callStd<std::uint32_t>(update, 1), 2u);
    std::uint32_t goOn = 7;
    EXPECT_EQ(callStd<PluginStatus>(update, 3, 0.5f, &goOn), kPluginOk);
    EXPECT_EQ(goOn, 1u);
    EXPECT_EQ(seen.fraction, 0.5f);
    EXPECT_EQ(callStd<std::uint32_t>(update, 2), 1u);
    EXPECT_EQ(callStd<std::uint32_t>(update, 2), 0u);
}

} // namespace
