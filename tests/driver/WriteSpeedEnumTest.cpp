// "EnumWriteSpeeds" against the virtual drives: the write speed descriptors of GET PERFORMANCE
// and of the capabilities page snapped to the standard steps, and the standard speed row of
// the writer capabilities as the last source.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orbx/IEnum.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/IWriteSpeedDescriptor.h"
#include "driver/WriteSpeedEnum.h"
#include "orbx/WriterCaps.h"
#include "tests/device/MmcDriveFixture.h"

namespace {

using devtest::Bytes;
using namespace media_tables;

void put16(Bytes& b, size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

// A capabilities page listing the write speeds in its descriptors; `listed` overrides the
// descriptor count the page gives.
std::string page2A(const std::vector<std::uint32_t>& speeds, int listed = -1)
{
    Bytes page(32 + 4 * speeds.size(), 0);
    page[0] = 0x2A;
    page[1] = static_cast<std::uint8_t>(page.size() - 2);
    put16(page, 8, 22160);
    put16(page, 18, 8467);
    put16(page, 28, speeds.empty() ? 0 : speeds.front());
    put16(page, 30, listed < 0 ? static_cast<std::uint32_t>(speeds.size()) : static_cast<std::uint32_t>(listed));
    for (size_t i = 0; i < speeds.size(); ++i)
        put16(page, 34 + 4 * i, speeds[i]);
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "Page2A=";
    for (std::uint8_t b : page) {
        text += digits[b >> 4];
        text += digits[b & 15];
        text += ' ';
    }
    return text + "\n";
}

struct Speed {
    std::int32_t discType;
    double kbps, factor;
    bool operator==(const Speed&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Speed& s)
{
    return out << "{" << s.discType << ", " << s.kbps << " kB/s, x" << s.factor << "}";
}

// What an enumeration gives, released; its count checked against what it gave.
std::vector<Speed> drain(orbx::IEnum* speeds)
{
    std::vector<Speed> all;
    if (!speeds)
        return all;
    const std::int32_t count = speeds->GetCount();
    while (speeds->HasMore()) {
        auto* d = static_cast<orbx::IWriteSpeedDescriptor*>(speeds->Next(orbx::iid::WriteSpeedDescriptor));
        if (!d)
            break;
        all.push_back({d->GetDiscTypeIndex(), d->GetKBps(), d->GetSpeedFactor()});
        d->Release();
    }
    EXPECT_EQ(count, static_cast<std::int32_t>(all.size()));
    EXPECT_EQ(speeds->Release(), 0);
    return all;
}

// Writer capabilities that give the row 1, 2, 4, 6, 8 (or none), as a CD writer's would.
const std::int32_t kRow[] = {1, 2, 4, 6, 8, 0};
bool rowCaps(MediaObject*, WriterCaps* caps)
{
    caps->speedSteps = kRow;
    return true;
}
bool noRowCaps(MediaObject*, WriterCaps* caps)
{
    caps->speedSteps = nullptr;
    return false;
}
bool g_firstWriteAddressAsked = false;
bool firstWritableAt0x2000(MediaObject*, std::int32_t, std::int32_t, std::int32_t, std::uint32_t* address)
{
    g_firstWriteAddressAsked = true;
    *address = 0x2000;
    return true;
}
bool firstWritableAt0(MediaObject*, std::int32_t, std::int32_t, std::int32_t, std::uint32_t* address)
{
    *address = 0;
    return true;
}

class WriteSpeedEnum : public devtest::MmcDriveTest {
protected:
    void TearDown() override
    {
        drives.clear();
        if (copied)
            FreeMediaOpTables(&copy);
        MmcDriveTest::TearDown();
    }
    ::testing::AssertionResult loadDrive(const std::string& section, const MediaDriver* driver = &kMmcDvdDriver)
    {
        auto loaded = load({section});
        if (loaded)
            BindDriverContext(context(), driver);
        return loaded;
    }
    // The drive bound to a copy of the record whose tables the test may change.
    MediaDriver* bindCopy(const MediaDriver* record)
    {
        if (!copied)
            AllocMediaOpTables(&copy);
        copied = true;
        CopyMediaDriver(&copy, record);
        BindDriverContext(context(), &copy);
        return &copy;
    }
    std::vector<Speed> speeds(int discType)
    {
        MediaObject* m = media(discType);
        return drain(m->table->enumWriteSpeeds(m));
    }

    MediaDriver copy{};
    bool copied = false;
};

TEST_F(WriteSpeedEnum, PerformanceDescriptorsSnapToTheStandardSteps)
{
    struct Case {
        const char* medium;
        int discType;
        std::vector<std::uint32_t> reported;
        std::vector<Speed> enumerated;
    };
    const Case cases[] = {
        {"DVD-R", kDvdMinusR, {16620, 11080, 11080, 5540},
         {{kDvdMinusR, 5540, 4}, {kDvdMinusR, 11080, 8}, {kDvdMinusR, 16620, 12}}},
        // 1,000 kB/s is no DVD step: the list ends there, 11,080 is not looked at.
        {"DVD-R", kDvdMinusR, {8310, 1000, 11080}, {{kDvdMinusR, 8310, 6}}},
        {"DVD-R", kDvdMinusR, {3324}, {{kDvdMinusR, 3324, 2.4}}},
        // 16,700 kB/s is within 0.11 of 12x.
        {"DVD+RW", kDvdPlusRw, {16700, 2770}, {{kDvdPlusRw, 2770, 2}, {kDvdPlusRw, 16620, 12}}},
        // BD speeds are kept as the drive gives them.
        {"BD-R", kBdR, {36000}, {{kBdR, 36000, 36000 / 4496.0}}},
        {"BD-RE", kBdRe, {17984, 8990}, {{kBdRe, 8990, 8990 / 4496.0}, {kBdRe, 17984, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.medium) + " " + std::to_string(c.reported.front()));
        ASSERT_TRUE(loadDrive(std::string("Medium=") + c.medium + "\n" + page2A(c.reported)));
        const std::vector<Speed> got = speeds(c.discType);
        ASSERT_EQ(got.size(), c.enumerated.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].discType, c.enumerated[i].discType);
            EXPECT_EQ(got[i].kbps, c.enumerated[i].kbps);
            EXPECT_DOUBLE_EQ(got[i].factor, c.enumerated[i].factor);
        }
        // Write speed descriptors from address 0.
        EXPECT_EQ(cdbsOf(0xAC)[0], (Bytes{0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 60, 3, 0}));
    }
}

TEST_F(WriteSpeedEnum, AnEmptyPerformanceReplyIsAnEmptyEnumerationWithoutFallBack)
{
    ASSERT_TRUE(loadDrive("Medium=DVD-R\n" + page2A({})));
    bindCopy(&kMmcDvdDriver)->tables[kDvdMinusR]->getWriterCaps = rowCaps;
    MediaObject* m = media(kDvdMinusR);
    orbx::IEnum* none = m->table->enumWriteSpeeds(m);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(drain(none).empty());

    // No reply at all: the standard row of the writer capabilities in DVD-R's rate.
    refuse(0xAC);
    EXPECT_EQ(speeds(kDvdMinusR), (std::vector<Speed>{{kDvdMinusR, 1385, 1},
                                                      {kDvdMinusR, 2770, 2},
                                                      {kDvdMinusR, 5540, 4},
                                                      {kDvdMinusR, 8310, 6},
                                                      {kDvdMinusR, 11080, 8}}));
    // ... and nothing when those give no row.
    copy.tables[kDvdMinusR]->getWriterCaps = noRowCaps;
    EXPECT_EQ(m->table->enumWriteSpeeds(m), nullptr);
}

TEST_F(WriteSpeedEnum, PerformanceIsAskedAgainAtTheNextWritableAddressOnlyWhenThereIsOne)
{
    ASSERT_TRUE(loadDrive("Medium=DVD-R\n" + page2A({11080})));
    MediaOpTable* table = bindCopy(&kMmcDvdDriver)->tables[kDvdMinusR];
    table->getFirstWriteAddress = firstWritableAt0x2000;
    refuse(0xAC, 1);
    g_firstWriteAddressAsked = false;
    EXPECT_EQ(speeds(kDvdMinusR), (std::vector<Speed>{{kDvdMinusR, 11080, 8}}));
    EXPECT_TRUE(g_firstWriteAddressAsked);
    const std::vector<Bytes> asked = cdbsOf(0xAC);
    ASSERT_EQ(asked.size(), 3u);  // refused at 0, then the two reads at the address
    EXPECT_EQ(asked[0], (Bytes{0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 60, 3, 0}));
    EXPECT_EQ(asked[1], (Bytes{0xAC, 0, 0, 0, 0x20, 0, 0, 0, 0, 60, 3, 0}));

    // At address 0 there is nothing to ask again: on to the writer capabilities, here without a row.
    table->getFirstWriteAddress = firstWritableAt0;
    table->getWriterCaps = noRowCaps;
    refuse(0xAC, 1);
    bus.clearLog();
    MediaObject* m = media(kDvdMinusR);
    EXPECT_EQ(m->table->enumWriteSpeeds(m), nullptr);
    EXPECT_EQ(cdbsOf(0xAC).size(), 1u);
}

TEST_F(WriteSpeedEnum, TheTablesOwnNextWritableAddressDecidesWhetherPerformanceIsAskedAgain)
{
    // An appendable DVD-R after one closed track of 1024 blocks; DVD-RAM and BD-RE have no
    // next writable address to give.
    const std::string appendable = "Status=appendable\nTracks=1\n[Adapter0.Target0.Track1]\nSession=1\nStart=0\n"
                                   "Size=1024\nWritten=1024\nState=complete\n";
    struct Case {
        std::string section;
        int discType;
        std::vector<std::uint32_t> starts;  // of the GET PERFORMANCE requests
    };
    const Case cases[] = {
        {"Medium=DVD-R\n" + page2A({11080}) + appendable, kDvdMinusR, {0, 1024}},
        {"Medium=DVD-R\nStatus=blank\n" + page2A({11080}), kDvdMinusR, {0}},
        {"Medium=DVD-RAM\nFormatted=1\n" + page2A({11080}), kDvdRam, {0}},
        {"Medium=BD-RE\nFormatted=1\n" + page2A({11080}), kBdRe, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        ASSERT_TRUE(loadDrive(c.section));
        refuse(0xAC, 1);
        speeds(c.discType);
        std::vector<std::uint32_t> starts;
        for (const Bytes& cdb : cdbsOf(0xAC))
            starts.push_back(std::uint32_t(cdb[2]) << 24 | cdb[3] << 16 | cdb[4] << 8 | cdb[5]);
        // The second request at the address is answered and read whole: two commands there.
        if (starts.size() == 3 && starts[1] == starts[2])
            starts.pop_back();
        EXPECT_EQ(starts, c.starts);
    }
}

TEST_F(WriteSpeedEnum, CapabilitiesPageSpeedsSkipWhatIsOffTheSteps)
{
    // 7,056 is 40.09x, 8,467 48.1x; 1,000 kB/s is no CD step and is passed over.
    ASSERT_TRUE(loadDrive("Medium=CD-R\n" + page2A({8467, 1000, 7056}), &kMmcWriterDriver));
    EXPECT_EQ(speeds(kCdR), (std::vector<Speed>{{kCdR, 7040, 40}, {kCdR, 8448, 48}}));
    EXPECT_TRUE(cdbsOf(0xAC).empty());
    ASSERT_TRUE(loadDrive("Medium=CD-RW\n" + page2A({1000, 1764}), &kMmcDvdDriver));
    EXPECT_EQ(speeds(kCdRw), (std::vector<Speed>{{kCdRw, 1760, 10}}));

    // A count beyond the page's own length reads only the descriptors the page holds.
    ASSERT_TRUE(loadDrive("Medium=CD-R\n" + page2A({2822, 5645}, 40), &kMmcWriterDriver));
    EXPECT_EQ(speeds(kCdR), (std::vector<Speed>{{kCdR, 2816, 16}, {kCdR, 5632, 32}}));

    // No descriptors: the standard row, in its own order.
    ASSERT_TRUE(loadDrive("Medium=CD-R\n" + page2A({}), &kMmcWriterDriver));
    bindCopy(&kMmcWriterDriver)->tables[kCdR]->getWriterCaps = rowCaps;
    EXPECT_EQ(speeds(kCdR), (std::vector<Speed>{{kCdR, 176, 1}, {kCdR, 352, 2}, {kCdR, 704, 4}, {kCdR, 1056, 6},
                                                {kCdR, 1408, 8}}));
}

TEST_F(WriteSpeedEnum, TheOlderWriterRecordEnumeratesItsRowOnly)
{
    ASSERT_TRUE(loadDrive("Medium=CD-R\n" + page2A({8467}), &kCwDriver));
    MediaOpTable* table = bindCopy(&kCwDriver)->tables[kCdR];
    table->getWriterCaps = noRowCaps;
    MediaObject* m = media(kCdR);
    EXPECT_EQ(m->table->enumWriteSpeeds(m), nullptr);
    table->getWriterCaps = rowCaps;
    bus.clearLog();
    EXPECT_EQ(speeds(kCdR).size(), 5u);
    EXPECT_TRUE(cdbs().empty()) << "the page's speeds are not this record's";

    // A clone goes on from the original's position and keeps the speeds after it is gone.
    orbx::IEnum* speedsEnum = m->table->enumWriteSpeeds(m);
    ASSERT_NE(speedsEnum, nullptr);
    speedsEnum->Next(orbx::iid::WriteSpeedDescriptor)->Release();
    orbx::IEnum* clone = speedsEnum->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(speedsEnum->Release(), 1) << "the clone holds the original's list";
    std::vector<double> rest;
    while (auto* d = static_cast<orbx::IWriteSpeedDescriptor*>(clone->Next(orbx::iid::WriteSpeedDescriptor))) {
        rest.push_back(d->GetKBps());
        d->Release();
    }
    EXPECT_EQ(rest, (std::vector<double>{352, 704, 1056, 1408}));
    EXPECT_EQ(clone->Release(), 0);
}

TEST(WriteSpeedEnumTables, EachTableTakesItsSource)
{
    using namespace media_tables;
    for (const MediaOpTable* t : {&DvdRamOps, &DvdMinusROps, &DvdPlusROps, &DvdMinusRwOps, &DvdPlusRwOps,
                                  &DvdPlusRDlOps, &DvdMinusRwRoOps, &DvdMinusRDlOps, &BdROps, &BdReOps})
        EXPECT_EQ(t->enumWriteSpeeds, EnumWriteSpeedsFromPerformance);
    EXPECT_EQ(CdWriteOps.enumWriteSpeeds, EnumWriteSpeedsFromCapabilities);
    EXPECT_EQ(DvdDriveCdWriteOps.enumWriteSpeeds, EnumWriteSpeedsFromCapabilities);
    EXPECT_EQ(LegacyCdWriteOps.enumWriteSpeeds, EnumWriteSpeedsFromSpeedRow);
    for (const MediaOpTable* t : {&CdReadOps, &DvdReadOps, &BdReadOps, &HdDvdReadOps, &ReadOnlyGenericOps})
        EXPECT_EQ(t->enumWriteSpeeds(nullptr), nullptr);
}

} // namespace
