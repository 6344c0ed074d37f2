// The small objects through which the media drivers hand out what they read from a drive.
#include "device/CCDInfo_Impl.h"
#include "device/CDInfoRecord.h"
#include "device/CModePage_Impl.h"
#include "device/CRAAreaFormat.h"
#include "device/CReadSpeedDescriptor.h"
#include "device/CWriteSpeedDescriptor.h"
#include "device/SpeedFactor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace orbx;

namespace {

// Slot `slot` of the object's table, called as an i686 member function, as a host does.
template <class R, class... A> R callSlot(const void* object, int slot, A... args)
{
    using Fn = R(__attribute__((thiscall)) *)(const void*, A...);
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Fn>(table[slot])(object, args...);
}

std::uint8_t* heapBytes(std::vector<std::uint8_t> bytes)
{
    auto* block = new std::uint8_t[bytes.size()];
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

std::vector<std::uint8_t> bytesOf(const std::uint8_t* p, size_t n)
{
    return std::vector<std::uint8_t>(p, p + n);
}

CCDInfo_Impl* freshInfo()
{
    CDInfoRecord empty;
    return new CCDInfo_Impl(empty);
}

TEST(CDInfo, AllocateCreatesEachBufferOnce)
{
    struct Case {
        std::int32_t kind;
        std::uint32_t count;
        std::uint32_t storedCount;  // what the count getter answers after it
    };
    const Case cases[] = {
        {0, 7, 0}, {1, 7, 0}, {2, 10, 10}, {3, 5, 0}, {4, 3, 3}, {5, 4, 0}, {6, 2, 2}, {8, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CCDInfo_Impl* info = freshInfo();
        EXPECT_TRUE(info->Allocate(c.kind, c.count));
        EXPECT_FALSE(info->Allocate(c.kind, c.count * 2 + 1));
        std::uint32_t counts[] = {0, 0, info->GetPmaCount(), 0, info->GetTrackCount(), 0,
                                  info->GetCDTextPackCount(), 0, info->GetLayerCount()};
        EXPECT_EQ(counts[c.kind], c.storedCount);
        info->Release();
    }
    CCDInfo_Impl* info = freshInfo();
    EXPECT_FALSE(info->Allocate(7, 1));
    EXPECT_FALSE(info->Allocate(9, 1));
    EXPECT_FALSE(info->Allocate(-1, 1));
    // 0x11111112 x 15 does not fit in 32 bits: asked for as the largest size, it fails.
    EXPECT_FALSE(info->Allocate(2, 0x11111112u));
    EXPECT_EQ(info->GetPma(), nullptr);
    EXPECT_EQ(info->GetPmaCount(), 0u);
    info->Release();
}

TEST(CDInfo, AllocatedPmaHoldsFifteenBytesPerDescriptor)
{
    CCDInfo_Impl* info = freshInfo();
    ASSERT_TRUE(info->Allocate(2, 10));
    EXPECT_EQ(info->record().pmaBytes, 150u);
    EXPECT_FALSE(info->Allocate(2, 20));
    EXPECT_EQ(info->GetPmaCount(), 10u);
    EXPECT_EQ(info->record().pmaBytes, 150u);
    info->Release();
}

TEST(CDInfo, FreshDescriptionAnswersEmpty)
{
    CCDInfo_Impl* info = freshInfo();
    EXPECT_EQ(info->GetDiscInformation(), nullptr);
    EXPECT_EQ(info->GetToc(), nullptr);
    EXPECT_EQ(info->GetTocCount(), 0u);
    EXPECT_EQ(info->GetDiscTypeIndex(), -1);
    EXPECT_EQ(info->GetCategory(), -1);
    EXPECT_EQ(info->GetLayerSize(0), 0u);
    info->Release();
}

// A record as the disc-structure reading fills it: every buffer present.
CDInfoRecord fullRecord()
{
    CDInfoRecord r;
    r.discInformation = heapBytes(std::vector<std::uint8_t>(34, 0xD1));
    r.sessionInformation = heapBytes(std::vector<std::uint8_t>(12, 0x5E));
    r.pmaCount = 2;
    r.pmaBytes = 4 + 2 * 11;
    std::vector<std::uint8_t> pma(r.pmaBytes, 0x9A);
    pma[0] = 0, pma[1] = 24;
    r.pma = heapBytes(pma);
    // The header says 2 descriptors, the count stored says 1: the header decides.
    r.tocCount = 1;
    std::vector<std::uint8_t> toc = {0, 18, 1, 2};
    toc.resize(20, 0x70);
    r.toc = heapBytes(toc);
    r.tocBytes = 20;
    r.trackCount = 2;
    r.trackInformation = heapBytes(std::vector<std::uint8_t>(68, 0x7E));
    r.capacity = 333000;
    // 2 + 11 + 3: three bytes beyond the whole descriptor were not read, so not held.
    r.fullTocCount = 1;
    std::vector<std::uint8_t> full = {0, 16, 1, 1};
    full.resize(15, 0xF7);
    r.fullToc = heapBytes(full);
    r.fullTocBytes = 15;
    r.cdTextPackCount = 3;
    r.cdTextPacks = heapBytes(std::vector<std::uint8_t>(54, 0xC7));
    r.discTypeName = "DVD+R";
    r.familyName = "DVD";
    r.discTypeIndex = 6;
    r.category = 1;
    r.erasable = 1;
    r.layerCount = 2;
    r.layerSizes = new std::uint64_t[2];
    r.layerSizes[0] = 2295104;
    r.layerSizes[1] = 1;
    r.readCompatibilityAddress = 0x80000;
    r.capacity64 = 4000000000ull;
    r.lastAddress = 0x1234567890ull;
    return r;
}

TEST(CDInfo, CloneCopiesEveryBufferDeeply)
{
    CDInfoRecord r = fullRecord();
    auto* info = new CCDInfo_Impl(r);
    EXPECT_EQ(r.discInformation, nullptr);  // adopted
    ICDInfo* clone = info->Clone();
    ASSERT_NE(clone, nullptr);
    const CDInfoRecord& a = info->record();

    EXPECT_NE(clone->GetDiscInformation(), a.discInformation);
    EXPECT_EQ(bytesOf(clone->GetDiscInformation(), 34), bytesOf(a.discInformation, 34));
    EXPECT_EQ(bytesOf(clone->GetSessionInformation(), 12), bytesOf(a.sessionInformation, 12));
    EXPECT_EQ(bytesOf(clone->GetPma(), 26), bytesOf(a.pma, 26));
    EXPECT_EQ(bytesOf(clone->GetToc(), 20), bytesOf(a.toc, 20));
    EXPECT_EQ(bytesOf(clone->GetTrackInformation(), 68), bytesOf(a.trackInformation, 68));
    EXPECT_EQ(bytesOf(clone->GetCDTextPacks(), 54), bytesOf(a.cdTextPacks, 54));
    EXPECT_EQ(clone->GetLayerSize(0), 2295104u);
    EXPECT_EQ(clone->GetLayerSize(1), 1u);
    EXPECT_EQ(clone->GetLayerSize(2), 0u);
    EXPECT_EQ(clone->GetPmaCount(), 2u);
    EXPECT_EQ(clone->GetTocCount(), 1u);
    EXPECT_EQ(clone->GetTrackCount(), 2u);
    EXPECT_EQ(clone->GetCapacity(), 333000u);
    EXPECT_EQ(clone->GetFullTocCount(), 1u);
    EXPECT_EQ(clone->GetCDTextPackCount(), 3u);
    EXPECT_STREQ(clone->GetDiscTypeName(), "DVD+R");
    EXPECT_STREQ(clone->GetFamilyName(), "DVD");
    EXPECT_EQ(clone->GetDiscTypeIndex(), 6);
    EXPECT_EQ(clone->GetCategory(), 1);
    EXPECT_TRUE(clone->IsErasable());
    EXPECT_EQ(clone->GetLayerCount(), 2u);
    EXPECT_EQ(clone->GetReadCompatibilityAddress(), 0x80000u);
    EXPECT_EQ(clone->GetCapacity64(), 4000000000ull);
    EXPECT_EQ(clone->GetLastAddress(), 0x1234567890ull);

    // Independent: the original may go first.
    clone->GetDiscInformation()[0] = 0;
    EXPECT_EQ(a.discInformation[0], 0xD1);
    EXPECT_EQ(info->Release(), 0);
    EXPECT_EQ(clone->GetTrackInformation()[67], 0x7E);
    EXPECT_EQ(clone->Release(), 0);
}

TEST(CDInfo, CloneSizesTocRepliesByTheirHeaderButReadsOnlyWhatIsHeld)
{
    CDInfoRecord r = fullRecord();
    auto* info = new CCDInfo_Impl(r);
    auto* clone = static_cast<CCDInfo_Impl*>(info->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->record().tocBytes, 20u);
    // The full TOC header claims 18 bytes; 15 were held: the copy is 18 long, the rest clear.
    EXPECT_EQ(clone->record().fullTocBytes, 18u);
    std::vector<std::uint8_t> expected = bytesOf(info->GetFullToc(), 15);
    expected.resize(18, 0);
    EXPECT_EQ(bytesOf(clone->GetFullToc(), 18), expected);
    // A clone of the clone keeps that size.
    auto* again = static_cast<CCDInfo_Impl*>(clone->Clone());
    EXPECT_EQ(again->record().fullTocBytes, 18u);
    again->Release();
    clone->Release();
    info->Release();
}

TEST(CDInfo, CloneOfAllocatedBuffersKeepsTheirSizes)
{
    CCDInfo_Impl* info = freshInfo();
    ASSERT_TRUE(info->Allocate(2, 3));
    ASSERT_TRUE(info->Allocate(3, 2));
    std::memset(info->GetPma(), 0x33, 45);
    // The maker filled the TOC: header length 18 for two descriptors.
    info->GetToc()[1] = 18;
    auto* clone = static_cast<CCDInfo_Impl*>(info->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->record().pmaBytes, 45u);
    EXPECT_EQ(bytesOf(clone->GetPma(), 45), std::vector<std::uint8_t>(45, 0x33));
    EXPECT_EQ(clone->record().tocBytes, 20u);
    EXPECT_EQ(clone->GetFullToc(), nullptr);
    clone->Release();
    info->Release();
}

TEST(CDInfo, ReferencesAndQueryThroughTheRawTable)
{
    CCDInfo_Impl* info = freshInfo();
    ASSERT_TRUE(info->Allocate(4, 1));
    EXPECT_EQ(callSlot<std::int32_t>(info, 0), 2);  // AddRef
    void* same = nullptr;
    EXPECT_TRUE(callSlot<bool>(info, 2, std::int32_t(20), &same));
    EXPECT_EQ(same, static_cast<ICDInfo*>(info));
    EXPECT_TRUE(callSlot<bool>(info, 2, std::int32_t(0), &same));
    void* none = &same;
    EXPECT_FALSE(callSlot<bool>(info, 2, std::int32_t(23), &none));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(callSlot<std::uint32_t>(info, 11), 1u);  // GetTrackCount
    EXPECT_EQ(callSlot<std::uint8_t*>(info, 12), info->GetTrackInformation());
    EXPECT_EQ(callSlot<std::int32_t>(info, 20), -1);  // GetDiscTypeIndex
    // Release answers 1 while the object lives, whatever the count.
    EXPECT_EQ(callSlot<std::int32_t>(info, 1), 1);
    EXPECT_EQ(callSlot<std::int32_t>(info, 1), 1);
    EXPECT_EQ(callSlot<std::int32_t>(info, 1), 1);
    EXPECT_EQ(callSlot<std::int32_t>(info, 1), 0);
}

TEST(CDInfo, BlankCdReplies)
{
    CDInfoRecord r;
    MakeBlankCdDiscInfo(r);
    MakeDefaultSessionInfo(r);
    std::vector<std::uint8_t> disc(34, 0);
    disc[1] = 0x20;
    disc[3] = disc[4] = disc[5] = disc[6] = 1;
    disc[8] = 0xFF;
    disc[17] = 0x61, disc[18] = 0x1B;
    disc[21] = 0x4A, disc[22] = 0x19;
    EXPECT_EQ(bytesOf(r.discInformation, 34), disc);
    std::vector<std::uint8_t> session = {0x00, 0x0C, 1, 1, 0, 0x10, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytesOf(r.sessionInformation, 12), session);
    freeCDInfoRecord(r);
    EXPECT_EQ(r.discInformation, nullptr);
}

TEST(ModePage, HoldsItsBytesAndAnswersItsNumber)
{
    CModePage_Impl* page = CModePage_Impl::create(20, 0x2A, 0);
    ASSERT_NE(page, nullptr);
    std::memset(page->GetData(), 0xAB, 20);
    EXPECT_EQ(callSlot<std::uint32_t>(page, 4), 20u);    // GetLength
    EXPECT_EQ(callSlot<std::uint32_t>(page, 5), 0x2Au);  // GetPageCode
    EXPECT_EQ(callSlot<std::uint32_t>(page, 6), 0u);     // GetSubpage
    EXPECT_EQ(callSlot<std::uint8_t*>(page, 3)[19], 0xAB);
    void* same = nullptr;
    EXPECT_TRUE(page->QueryInterface(23, &same));
    void* none = &same;
    EXPECT_FALSE(page->QueryInterface(20, &none));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(page->Release(), 1);
    EXPECT_EQ(page->Release(), 0);
}

TEST(RAAreaFormat, RangesEndAfterTheirLength)
{
    auto* format = new CRAAreaFormat(0x26, 1, 2048, 16, 1000, 100, 50, 7000, 300);
    EXPECT_EQ(callSlot<std::uint8_t>(format, 3), 0x26);       // GetKind
    EXPECT_EQ(callSlot<std::uint8_t>(format, 4), 1);          // GetVariant
    EXPECT_EQ(callSlot<std::uint64_t>(format, 5), 1000u);     // GetBlockCount
    EXPECT_EQ(callSlot<std::uint64_t>(format, 6), 2048u);     // GetBlockSize
    EXPECT_EQ(callSlot<std::uint64_t>(format, 7), 16u);       // GetBlockingFactor
    EXPECT_EQ(callSlot<std::uint64_t>(format, 8), 100u);
    EXPECT_EQ(callSlot<std::uint64_t>(format, 9), 150u);
    EXPECT_EQ(callSlot<std::uint64_t>(format, 10), 50u);
    EXPECT_EQ(callSlot<std::uint64_t>(format, 11), 7000u);
    EXPECT_EQ(callSlot<std::uint64_t>(format, 12), 7300u);
    EXPECT_EQ(callSlot<std::uint64_t>(format, 13), 300u);
    void* same = nullptr;
    EXPECT_TRUE(format->QueryInterface(136, &same));
    EXPECT_EQ(format->Release(), 1);  // plain count: the new count
    EXPECT_EQ(format->Release(), 0);
}

TEST(SpeedDescriptors, FactorIsOverTheCategoryRate)
{
    struct Case {
        std::int32_t type;
        std::int32_t kbps;
        double factor;
    };
    const Case cases[] = {{1, 7040, 40.0}, {6, 22160, 16.0}, {14, 35968, 8.0}, {18, 2770, 2.0}, {-1, 1760, 10.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto* read = new CReadSpeedDescriptor(c.type, c.kbps);
        auto* write = new CWriteSpeedDescriptor(c.type, c.kbps);
        EXPECT_EQ(callSlot<std::int32_t>(read, 3), c.type);
        EXPECT_DOUBLE_EQ(callSlot<double>(read, 4), c.factor);
        EXPECT_DOUBLE_EQ(callSlot<double>(read, 5), double(c.kbps));
        EXPECT_DOUBLE_EQ(callSlot<double>(write, 4), c.factor);
        void* same = nullptr;
        EXPECT_TRUE(read->QueryInterface(176, &same));
        EXPECT_FALSE(read->QueryInterface(146, &same));
        EXPECT_TRUE(write->QueryInterface(146, &same));
        read->Release();
        read->Release();
        write->Release();
        write->Release();
    }
}

TEST(SpeedFactor, ConvertRoundsDownToAStandardSpeed)
{
    struct Case {
        std::int32_t from;
        double factor;
        std::int32_t to;
        double expected;
    };
    const Case cases[] = {
        {1, 24.0, 1, 24}, {1, 23.9, 1, 20}, {0, 0.5, 5, 1}, {1, 60.0, 1, 52},
        // 2.5 becomes 2.4 only where 2.4x exists.
        {7, 2.5, 7, 2.4}, {8, 2.5, 8, 2.4}, {4, 2.5, 4, 2.4}, {5, 2.5, 5, 2},
        // 16x CD-R measured: 0.224006944 * 16 + 0.0014 = 3.59 on DVD+R, so 2.
        {1, 16.0, 6, 2}, {3, 16.0, 0, 52},
        // Types without a measured relation keep the factor.
        {12, 6.0, 1, 6.0}, {1, 6.0, 9, 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.factor << " " << c.to);
        EXPECT_DOUBLE_EQ(ConvertSpeedFactor(c.from, c.factor, c.to), c.expected);
    }
}

} // namespace
