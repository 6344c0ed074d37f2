// The filter descriptions and their factories: what each answers, the bytes of the blob
// "data" they save, how they read blobs of every size back, and the slots a host calls.
#include "AudioTestSupport.h"
#include "PluginManTestSupport.h"

#include "audio/FilterDescFactories.h"
#include "audio/IEqualizerFilterDesc.h"
#include "orbx/INormalizeFilterDesc.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/FormatExports.h"
#include "orbx/IBLOBProperties.h"
#include "orbx/IBLOBProperty.h"
#include "orbx/IFactory.h"
#include "tavu/stringConv.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using orbx::IBLOBProperties;
using orbx::IEqualizerFilterDesc;
using orbx::IFactory;
using orbx::INormalizeFilterDesc;
using orbx::Ref;
using Bytes = std::vector<std::uint8_t>;

namespace {

std::string textOf(orbx::IString* s)
{
    Ref<orbx::IString> owned = Ref<orbx::IString>::adopt(s);
    return owned ? owned->GetA() : "<null>";
}

std::string utf8Of(const tavu::String& s)
{
    const tavu::String u = tavu::toUTF8(s);
    return std::string(reinterpret_cast<const char*>(u.data()), u.byteLength() > 0 ? u.byteLength() : 0);
}

class FilterDescTest : public audiotest::AudioManagerTest {
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        normalizeFactory = Ref<IFactory>::adopt(orbx::CreateNormalizeFilterFactory(manager));
        equalizerFactory = Ref<IFactory>::adopt(orbx::CreateEqualizerFilterFactory(manager));
        ASSERT_TRUE(normalizeFactory && equalizerFactory);
    }

    Ref<INormalizeFilterDesc> newNormalize()
    {
        return Ref<INormalizeFilterDesc>::adopt(static_cast<INormalizeFilterDesc*>(normalizeFactory->Create()));
    }
    Ref<IEqualizerFilterDesc> newEqualizer()
    {
        return Ref<IEqualizerFilterDesc>::adopt(static_cast<IEqualizerFilterDesc*>(equalizerFactory->Create()));
    }

    // The blob "data" of a saved set; fails the test when there is none.
    static Bytes dataOf(IBLOBProperties* set)
    {
        Bytes out;
        const void* data = nullptr;
        std::uint64_t size = 0;
        EXPECT_TRUE(set && set->GetValue(L"data", &data, &size));
        if (data)
            out.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
        return out;
    }
    static Ref<IBLOBProperties> setWith(const wchar_t* name, const Bytes& bytes)
    {
        auto set = Ref<IBLOBProperties>::adopt(ORBX_CreateBLOBProperties());
        EXPECT_TRUE(set->SetValue(name, bytes.data(), bytes.size()));
        return set;
    }

    Ref<IFactory> normalizeFactory;
    Ref<IFactory> equalizerFactory;
};

TEST_F(FilterDescTest, FactoriesNameTheirKindAndMakeDescriptionsThatAnswerTheirNumbers)
{
    struct Case {
        IFactory* factory;
        const char* name;
        const char* typeId;
        std::int32_t own;
        std::int32_t other;
    };
    const Case cases[] = {
        {normalizeFactory.get(), "Normalizes volume", "audio.filter.normalize", orbx::iid::NormalizeFilterDesc,
         orbx::iid::EqualizerFilterDesc},
        {equalizerFactory.get(), "Equalizer", "audio.filter.equalizer", orbx::iid::EqualizerFilterDesc,
         orbx::iid::NormalizeFilterDesc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeId);
        EXPECT_EQ(textOf(c.factory->GetName()), c.name);
        EXPECT_EQ(textOf(c.factory->GetType()), c.typeId);
        void* out = nullptr;
        EXPECT_TRUE(c.factory->QueryInterface(orbx::iid::Factory, &out));
        EXPECT_EQ(out, c.factory);
        c.factory->Release();
        EXPECT_FALSE(c.factory->QueryInterface(orbx::iid::FilterDesc, &out));
        EXPECT_EQ(out, nullptr);

        // The description holds the factory: one more reference while it lives.
        EXPECT_EQ(c.factory->AddRef(), 2);
        c.factory->Release();
        auto* desc = static_cast<orbx::IFilterDesc*>(c.factory->Create());
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(c.factory->AddRef(), 3);
        c.factory->Release();
        for (std::int32_t n : {orbx::iid::Main, orbx::iid::FactoryOutput, orbx::iid::FilterDesc, c.own}) {
            EXPECT_TRUE(desc->QueryInterface(n, &out)) << n;
            EXPECT_EQ(out, desc) << n;
            desc->Release();
        }
        EXPECT_FALSE(desc->QueryInterface(c.other, &out));
        EXPECT_FALSE(desc->QueryInterface(orbx::iid::Factory, &out));
        EXPECT_EQ(out, nullptr);

        IFactory* maker = desc->GetFactory();
        EXPECT_EQ(maker, c.factory);
        maker->Release();
        EXPECT_EQ(textOf(desc->GetTypeId()), c.typeId);
        EXPECT_EQ(desc->AddRef(), 2);
        EXPECT_EQ(desc->Release(), 1);
        EXPECT_EQ(desc->Release(), 0);
        EXPECT_EQ(c.factory->AddRef(), 2);
        c.factory->Release();
    }
}

TEST_F(FilterDescTest, NormaliseBlobIsTheLittleEndianDoubleAndKeepsEveryBit)
{
    auto desc = newNormalize();
    EXPECT_EQ(desc->GetTargetLevel(), 89.0);
    auto saved = Ref<IBLOBProperties>::adopt(desc->Save());
    EXPECT_EQ(dataOf(saved.get()), (Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x56, 0x40}));

    const double levels[] = {-0.0, 1.0 / 3.0, std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::quiet_NaN(), -1e300};
    for (double level : levels) {
        desc->SetTargetLevel(level);
        saved = Ref<IBLOBProperties>::adopt(desc->Save());
        auto other = newNormalize();
        other->Load(saved.get());
        EXPECT_EQ(std::bit_cast<std::uint64_t>(other->GetTargetLevel()), std::bit_cast<std::uint64_t>(level));
    }
}

TEST_F(FilterDescTest, NormaliseLoadFillsZerosFromTheStartAndRefusesLongBlobs)
{
    struct Case {
        const char* what;
        Bytes blob;
        std::uint64_t bits;
    };
    const Case cases[] = {
        {"4 bytes fill the low half", {0x01, 0x02, 0x03, 0x04}, 0x0000000004030201ull},
        {"1 byte", {0x7F}, 0x7Full},
        {"8 bytes", {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, 0x3FF0000000000000ull},
        {"empty", {}, 0},
        {"9 bytes", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
    };
    for (const Case& c : cases) {
        auto desc = newNormalize();
        desc->Load(setWith(L"data", c.blob).get());
        EXPECT_EQ(std::bit_cast<std::uint64_t>(desc->GetTargetLevel()), c.bits) << c.what;
    }

    // Without a blob "data" (or without a set) the level stays.
    auto desc = newNormalize();
    desc->SetTargetLevel(70.5);
    desc->Load(setWith(L"Data", {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}).get());
    desc->Load(nullptr);
    EXPECT_EQ(desc->GetTargetLevel(), 70.5);
}

TEST_F(FilterDescTest, EqualiserWithoutDataSavesZerosAndLoadsAsPresetZeroWithEmptyText)
{
    auto desc = newEqualizer();
    EXPECT_FALSE(desc->GetEqualizerData());
    auto saved = Ref<IBLOBProperties>::adopt(desc->Save());
    EXPECT_EQ(dataOf(saved.get()), Bytes(260, 0));

    desc->Load(saved.get());
    tavu::P<orbx::CEqualizerData> data = desc->GetEqualizerData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->preset(), 0);
    EXPECT_EQ(utf8Of(data->text()), "");

    // An empty blob too makes new data rather than keeping the old.
    desc->SetEqualizerData(tavu::P<orbx::CEqualizerData>::adopt(new orbx::CEqualizerData(tavu::String("Rock"), 4)));
    desc->Load(setWith(L"data", {}).get());
    ASSERT_TRUE(desc->GetEqualizerData());
    EXPECT_EQ(desc->GetEqualizerData()->preset(), 0);
    EXPECT_EQ(utf8Of(desc->GetEqualizerData()->text()), "");
}

TEST_F(FilterDescTest, EqualiserTextIsCutToWholeCharactersWithin254Bytes)
{
    std::string euros;
    for (int i = 0; i < 100; ++i)
        euros += "\xE2\x82\xAC";
    struct Case {
        const char* what;
        std::string text;
        std::int32_t preset;
        std::string stored;
    };
    const Case cases[] = {
        {"short text", "Rock", 4, "Rock"},
        {"percent signs", "100% %d_DT% %%", 7, "100% %d_DT% %%"},
        {"300 ASCII bytes", std::string(300, 'a'), -3, std::string(254, 'a')},
        {"254 bytes exactly", std::string(254, 'b'), 18, std::string(254, 'b')},
        {"100 euro signs", euros, 1, euros.substr(0, 252)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto desc = newEqualizer();
        desc->SetEqualizerData(tavu::P<orbx::CEqualizerData>::adopt(
            new orbx::CEqualizerData(tavu::fromUTF8(c.text.data(), std::int32_t(c.text.size())), c.preset)));
        auto saved = Ref<IBLOBProperties>::adopt(desc->Save());
        const Bytes blob = dataOf(saved.get());
        ASSERT_EQ(blob.size(), 260u);
        std::int32_t preset = 0;
        std::memcpy(&preset, blob.data(), 4);
        EXPECT_EQ(preset, c.preset);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob.data() + 4)), c.stored);
        EXPECT_EQ(Bytes(blob.begin() + 4 + c.stored.size(), blob.end()), Bytes(256 - c.stored.size(), 0));

        auto other = newEqualizer();
        other->Load(saved.get());
        ASSERT_TRUE(other->GetEqualizerData());
        EXPECT_EQ(other->GetEqualizerData()->preset(), c.preset);
        EXPECT_EQ(utf8Of(other->GetEqualizerData()->text()), c.stored);
    }
}

TEST_F(FilterDescTest, EqualiserLoadReadsTextToTheFirstNulOrTheEndOfTheBuffer)
{
    Bytes noNul(260, 'x');
    noNul[0] = 0x02;
    noNul[1] = noNul[2] = noNul[3] = 0;
    Bytes shortBlob = {0x05, 0x00, 0x00, 0x00, 'E', 'Q'};
    Bytes nulInside = {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 0, 'c'};
    struct Case {
        const char* what;
        Bytes blob;
        std::int32_t preset;
        std::string text;
    };
    const Case cases[] = {
        {"260 bytes without NUL", noNul, 2, std::string(256, 'x')},
        {"short blob", shortBlob, 5, "EQ"},
        {"NUL inside", nulInside, -1, "ab"},
        {"3 bytes", {0x01, 0x01, 0x00}, 0x101, ""},
        {"261 bytes", Bytes(261, 'y'), 0, ""},
    };
    for (const Case& c : cases) {
        auto desc = newEqualizer();
        desc->Load(setWith(L"data", c.blob).get());
        ASSERT_TRUE(desc->GetEqualizerData()) << c.what;
        EXPECT_EQ(desc->GetEqualizerData()->preset(), c.preset) << c.what;
        EXPECT_EQ(utf8Of(desc->GetEqualizerData()->text()), c.text) << c.what;
    }

    // Without a blob "data" the data stay as they are, null included.
    auto desc = newEqualizer();
    desc->Load(setWith(L"other", shortBlob).get());
    EXPECT_FALSE(desc->GetEqualizerData());
}

TEST_F(FilterDescTest, HostsReachTheSlotsInTableOrder)
{
    using audiotest::callThis;
    auto normalize = newNormalize();
    auto equalizer = newEqualizer();

    callThis<void, double>(normalize.get(), 7, 75.25);
    EXPECT_EQ((callThis<double>(normalize.get(), 8)), 75.25);
    EXPECT_EQ(textOf(callThis<orbx::IString*>(normalize.get(), 4)), "audio.filter.normalize");
    auto saved = Ref<IBLOBProperties>::adopt(callThis<IBLOBProperties*>(normalize.get(), 5));
    normalize->SetTargetLevel(0.0);
    callThis<void, IBLOBProperties*>(normalize.get(), 6, saved.get());
    EXPECT_EQ(normalize->GetTargetLevel(), 75.25);

    EXPECT_EQ(textOf(callThis<orbx::IString*>(equalizer.get(), 4)), "audio.filter.equalizer");
    IFactory* maker = callThis<IFactory*>(equalizer.get(), 3);
    EXPECT_EQ(maker, equalizerFactory.get());
    EXPECT_EQ(textOf(callThis<orbx::IString*>(maker, 5)), "audio.filter.equalizer");
    EXPECT_EQ(textOf(callThis<orbx::IString*>(maker, 4)), "Equalizer");
    maker->Release();
}

} // namespace
