// The slots that every filter and encoder class shares, called by index, the interlocked
// counts of their base, and the equaliser data record.
#include "AudioTestSupport.h"

#include "audio/CEqualizerData.h"
#include "orbx/IEncoder.h"
#include "audio/IEqualizerFilter.h"
#include "orbx/INormalizeFilter.h"
#include "audio/TAudioObject_Impl.h"
#include "orbx/InterfaceNumbers.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace orbx;
using audiotest::callThis;

namespace {

int destroyed = 0;

// Tells its slots apart by the names it answers and the fake streams it returns.
ISoundStream* const kPlain = reinterpret_cast<ISoundStream*>(0x1000);
ISoundStream* const kFromConst = reinterpret_cast<ISoundStream*>(0x2000);
IConstFormatSoundStream* const kConstFromPlain = reinterpret_cast<IConstFormatSoundStream*>(0x3000);
IConstFormatSoundStream* const kConstFromConst = reinterpret_cast<IConstFormatSoundStream*>(0x4000);

class CPlainFilter final : public TAudioObject_Impl<CPlainFilter, IFilter, iid::Filter> {
public:
    ISoundStream* CreateStream(ISoundStream*) override { return kPlain; }
    ISoundStream* CreateStream(IConstFormatSoundStream*) override { return kFromConst; }
    IConstFormatSoundStream* CreateConstFormatStream(ISoundStream*) override { return kConstFromPlain; }
    IConstFormatSoundStream* CreateConstFormatStream(IConstFormatSoundStream*) override { return kConstFromConst; }
    const char* GetName() override { return "PLAIN"; }
    virtual void DeletingDestructor(std::uint32_t flags) { destroy(flags); }  // slot 8
    ~CPlainFilter() { ++destroyed; }
};

class CNormalizeLike final
    : public TAudioObject_Impl<CNormalizeLike, INormalizeFilter, iid::Filter, iid::NormalizeFilter> {
public:
    ISoundStream* CreateStream(ISoundStream*) override { return kPlain; }
    ISoundStream* CreateStream(IConstFormatSoundStream*) override { return kFromConst; }
    IConstFormatSoundStream* CreateConstFormatStream(ISoundStream*) override { return kConstFromPlain; }
    IConstFormatSoundStream* CreateConstFormatStream(IConstFormatSoundStream*) override { return kConstFromConst; }
    const char* GetName() override { return "NORMALIZE-LIKE"; }
    void SetTargetLevel(double level) override { level_ = level; }
    double GetTargetLevel() override { return level_; }
    virtual void DeletingDestructor(std::uint32_t flags) { destroy(flags); }  // slot 10
    virtual bool IsAvailable() { return true; }                              // slot 11
    ~CNormalizeLike() { ++destroyed; }

private:
    double level_ = 0;
};

class CEqualizerLike final
    : public TAudioObject_Impl<CEqualizerLike, IEqualizerFilter, iid::Filter, iid::EqualizerFilter> {
public:
    ISoundStream* CreateStream(ISoundStream*) override { return kPlain; }
    ISoundStream* CreateStream(IConstFormatSoundStream*) override { return kFromConst; }
    IConstFormatSoundStream* CreateConstFormatStream(ISoundStream*) override { return kConstFromPlain; }
    IConstFormatSoundStream* CreateConstFormatStream(IConstFormatSoundStream*) override { return kConstFromConst; }
    const char* GetName() override { return "EQUALIZER-LIKE"; }
    void SetEqualizerData(tavu::P<CEqualizerData> data) override { data_ = std::move(data); }
    tavu::P<CEqualizerData> GetEqualizerData() override { return data_; }
    virtual void DeletingDestructor(std::uint32_t flags) { destroy(flags); }  // slot 10
    virtual bool IsAvailable() { return false; }                             // slot 11
    ~CEqualizerLike() { ++destroyed; }

private:
    tavu::P<CEqualizerData> data_;
};

class CEncoderLike final : public TAudioObject_Impl<CEncoderLike, IEncoder, iid::Encoder> {
public:
    IReadStream* Encode(IConstFormatSoundStream*, void*, SoundProgressCallback) override { return nullptr; }
    const char* GetName() override { return "ENCODER-LIKE"; }
    const char* GetExtension(std::int32_t index) override { return index == 0 ? "raw" : nullptr; }
    std::int32_t GetExtensionCount() override { return 1; }
    void DeletingDestructor(std::uint32_t flags) override { destroy(flags); }  // slot 7
    ~CEncoderLike() { ++destroyed; }
};

// Slots 3 to 7 of any filter.
template <class F> void expectFilterSlots(F* filter, const char* name)
{
    EXPECT_EQ(callThis<ISoundStream*>(filter, 3, static_cast<ISoundStream*>(nullptr)), kPlain);
    EXPECT_EQ(callThis<ISoundStream*>(filter, 4, static_cast<IConstFormatSoundStream*>(nullptr)), kFromConst);
    EXPECT_EQ(callThis<IConstFormatSoundStream*>(filter, 5, static_cast<ISoundStream*>(nullptr)), kConstFromPlain);
    EXPECT_EQ(callThis<IConstFormatSoundStream*>(filter, 6, static_cast<IConstFormatSoundStream*>(nullptr)), kConstFromConst);
    EXPECT_STREQ(callThis<const char*>(filter, 7), name);
}

TEST(FilterLayout, PlainFilterHasItsDestructorInSlot8)
{
    destroyed = 0;
    auto* filter = new CPlainFilter;
    expectFilterSlots(filter, "PLAIN");
    callThis<void>(filter, 8, std::uint32_t(1));
    EXPECT_EQ(destroyed, 1);
}

TEST(FilterLayout, ExtendedFiltersHaveDestructorIn10AndIsAvailableIn11)
{
    destroyed = 0;
    auto* normalize = new CNormalizeLike;
    expectFilterSlots(normalize, "NORMALIZE-LIKE");
    callThis<void>(normalize, 8, 0.98);
    EXPECT_EQ(callThis<double>(normalize, 9), 0.98);
    EXPECT_TRUE(callThis<bool>(normalize, 11));
    callThis<void>(normalize, 10, std::uint32_t(1));
    EXPECT_EQ(destroyed, 1);

    auto* equalizer = new CEqualizerLike;
    expectFilterSlots(equalizer, "EQUALIZER-LIKE");
    equalizer->SetEqualizerData(tavu::P<CEqualizerData>::adopt(new CEqualizerData(tavu::String("Rock"), 4)));
    EXPECT_EQ(equalizer->GetEqualizerData()->preset(), 4);
    EXPECT_FALSE(callThis<bool>(equalizer, 11));
    callThis<void>(equalizer, 10, std::uint32_t(1));
    EXPECT_EQ(destroyed, 2);
}

TEST(FilterLayout, EncoderSlots)
{
    destroyed = 0;
    auto* encoder = new CEncoderLike;
    EXPECT_EQ(callThis<IReadStream*>(encoder, 3, static_cast<void*>(nullptr), static_cast<void*>(nullptr),
                                     SoundProgressCallback(nullptr)),
              nullptr);
    EXPECT_STREQ(callThis<const char*>(encoder, 4), "ENCODER-LIKE");
    EXPECT_STREQ(callThis<const char*>(encoder, 5, std::int32_t(0)), "raw");
    EXPECT_EQ(callThis<std::int32_t>(encoder, 6), 1);
    callThis<void>(encoder, 7, std::uint32_t(1));
    EXPECT_EQ(destroyed, 1);
}

TEST(FilterLayout, QueryAnswersTheBaseNumbersAndCountsInterlocked)
{
    destroyed = 0;
    auto* normalize = new CNormalizeLike;
    for (std::int32_t n : {0, 10001, 10005}) {
        void* out = nullptr;
        ASSERT_TRUE(normalize->QueryInterface(n, &out)) << n;
        EXPECT_EQ(out, static_cast<INormalizeFilter*>(normalize));
        EXPECT_EQ(normalize->Release(), 1);
    }
    void* out = &out;
    EXPECT_FALSE(normalize->QueryInterface(10006, &out));
    EXPECT_EQ(out, nullptr);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([normalize] {
            for (int i = 0; i < 20000; ++i) {
                normalize->AddRef();
                normalize->Release();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(normalize->Release(), 0);
    EXPECT_EQ(destroyed, 1) << "the last release destroys";
}

TEST(EqualizerData, KeepsPresetAndTextAndSelectsOnlyPresetsZeroTo18)
{
    struct Case {
        std::int32_t preset;
        bool selects;
    } cases[] = {{0, true}, {18, true}, {7, true}, {-1, false}, {19, false}, {1000, false}};
    for (const Case& c : cases) {
        auto data = tavu::P<CEqualizerData>::adopt(new CEqualizerData(tavu::String("my sound"), c.preset));
        EXPECT_EQ(data->preset(), c.preset);
        EXPECT_EQ(data->selectsPreset(), c.selects) << c.preset;
        EXPECT_TRUE(data->text() == tavu::String("my sound"));
    }
}

TEST(EqualizerData, IsCountedThroughP)
{
    auto data = tavu::P<CEqualizerData>::adopt(new CEqualizerData(tavu::String(""), 3));
    EXPECT_EQ(data->referenceCount(), 1);
    tavu::P<CEqualizerData> second = data;
    EXPECT_EQ(data->referenceCount(), 2);
    data = nullptr;
    EXPECT_EQ(second->referenceCount(), 1);
    EXPECT_EQ(second->preset(), 3);
}

} // namespace
