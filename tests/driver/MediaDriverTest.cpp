// The driver records, their per-drive copies and the binding of a context's media objects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/DriverContext.h"
#include "driver/MediaDriver.h"
#include "driver/MediaInfoOps.h"

namespace {

using namespace media_tables;

// Takes a fixed number of characters and does not stop at a terminator, so the trailing spaces
// take part in the comparison.
std::string nameOf(const MediaDriver& driver) { return std::string(driver.name, kDriverNameBytes - 1); }

TEST(MediaDriver, RecordsCarryTheirPaddedNamesAndTheirTablesPerDiscType)
{
    // The order is that of kStaticDrivers, because the loop pairs the two arrays by index.
    const char* names[7] = {"MMCWDEF-DRV", "CW-DRV", "MMCRDEF-DRV", "SCIRDEF-DRV", "MMCRWDF-DRV", "DEF-DRV",
                            "MMC-DVD-+RW"};
    for (int i = 0; i < 7; ++i) {
        std::string padded = names[i];
        padded.resize(kDriverNameBytes - 1, ' ');
        EXPECT_EQ(nameOf(*kStaticDrivers[i]), padded);
        // The byte after the padded part ends the string. Without it the name could not be read as
        // a C string.
        EXPECT_EQ(kStaticDrivers[i]->name[kDriverNameBytes - 1], 0);
    }
    struct Case {
        const MediaDriver* driver;
        int discType;
        const MediaOpTable* table;
    };
    // The table depends on driver and disc type together. kBdRe gives BdReadOps on the rewriter
    // record but BdReOps on the DVD record, and kCdR gives CdWriteOps on one record and
    // DvdDriveCdWriteOps on another.
    const Case cases[] = {
        {&kMmcWriterDriver, kCdR, &CdWriteOps},          {&kCwDriver, kCdRw, &LegacyCdWriteOps},
        {&kMmcReaderDriver, kCdR, &CdReadOps},           {&kScsiReaderDriver, kCdRom, &ScsiCdReadOps},
        {&kScsiReaderDriver, kDvdRom, &ReadOnlyGenericOps}, {&kMmcRewriterDriver, kBdRe, &BdReadOps},
        {&kMmcDvdDriver, kCdR, &DvdDriveCdWriteOps},     {&kMmcDvdDriver, kDvdRam, &DvdRamOps},
        {&kMmcDvdDriver, kDvdMinusRDlLj, &DvdReadOps},   {&kMmcDvdDriver, kBdRRr, &BdReadOps},
        {&kMmcDvdDriver, kBdRe, &BdReOps},               {&kMmcDvdDriver, kDvdMinusRwRo, &DvdMinusRwRoOps},
        {&kMmcDvdDriver, kHdDvdRw, &HdDvdReadOps},       {&kMmcWriterDriver, kHdDvdR, &HdDvdReadOps},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.driver->tables[c.discType], c.table) << nameOf(*c.driver) << " disc type " << c.discType;
}

TEST(MediaDriver, BlockingFactorAndConstantSlotsFollowTheDiscCategory)
{
    struct Case {
        const MediaOpTable* table;
        std::uint32_t blocking;
    };
    // CD tables work in single blocks, DVD tables in groups of 16, BD and HD DVD tables in groups
    // of 32.
    const Case cases[] = {{&CdReadOps, 1}, {&LegacyCdWriteOps, 1}, {&DvdDriveCdWriteOps, 1}, {&DvdReadOps, 16},
                          {&DvdPlusRwOps, 16}, {&DvdRamOps, 16}, {&BdReadOps, 32}, {&HdDvdReadOps, 32},
                          {&BdReOps, 32}, {&BdROps, 32}};
    for (const Case& c : cases) {
        ASSERT_NE(c.table->getBlockingFactor, nullptr);
        // A null object is enough, since these functions return a constant and do not look at
        // their argument. One that began to read the object would crash here.
        EXPECT_EQ(c.table->getBlockingFactor(nullptr), c.blocking);
    }
    // The generic table leaves this slot empty, so a caller has to test the pointer before calling
    // through it.
    EXPECT_EQ(ReadOnlyGenericOps.getBlockingFactor, nullptr);
    // The slots called with null below are constant answers too: a step with nothing to do reports
    // true, and a query without an answer gives false, 0 or null.
    EXPECT_TRUE(LegacyCdWriteOps.beginTao(nullptr, nullptr, nullptr));
    EXPECT_NE(CdWriteOps.beginTao, LegacyCdWriteOps.beginTao);  // its own page set-up
    EXPECT_FALSE(DvdRamOps.getFirstWriteAddress(nullptr, 0, 0, 1, nullptr));
    EXPECT_TRUE(DvdRamOps.closeRaSession(nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(CdReadOps.getCapacity(nullptr), 0);
    EXPECT_EQ(DvdReadOps.enumWriteSpeeds(nullptr), nullptr);
    EXPECT_EQ(BdReadOps.readMediaManufacturerInfo, ReadMediaManufacturerInfoBD);
    EXPECT_FALSE(CdReadOps.readMediaManufacturerInfo(nullptr, nullptr));
}

TEST(MediaDriver, PerDriveCopyGivesEveryDiscTypeItsOwnTable)
{
    MediaDriver copy{};
    // The tables have to exist before CopyMediaDriver runs, because the copy fills tables of its
    // own and does not take over the record's pointers. The loop below checks both halves:
    // different addresses, equal bytes.
    AllocMediaOpTables(&copy);
    CopyMediaDriver(&copy, &kMmcWriterDriver);
    EXPECT_EQ(std::memcmp(copy.name, kMmcWriterDriver.name, kDriverNameBytes), 0);
    EXPECT_EQ(copy.getSenseInfo, kMmcWriterDriver.getSenseInfo);
    for (int i = 0; i < kDiscTypeCount; ++i) {
        EXPECT_NE(copy.tables[i], kMmcWriterDriver.tables[i]);
        // Compares the whole table as bytes, so a slot added to MediaOpTable is covered without a
        // change here.
        EXPECT_EQ(std::memcmp(copy.tables[i], kMmcWriterDriver.tables[i], sizeof(MediaOpTable)), 0) << i;
    }
    // CD-R and CD-RW share CdWriteOps in the record; the mapper changes CD-R only.
    copy.tables[kCdR]->beginTao = LegacyCdWriteOps.beginTao;

    DriverContext context;
    BindDriverContext(&context, &copy);
    EXPECT_EQ(context.driver, &copy);
    // The media object reaches the changed slot through the copy's table for CD-R, while the CD-RW
    // object still sees the values of CdWriteOps.
    EXPECT_EQ(context.mediaObjects[kCdR]->table->beginTao, LegacyCdWriteOps.beginTao);
    EXPECT_EQ(std::memcmp(context.mediaObjects[kCdRw]->table, &CdWriteOps, sizeof(MediaOpTable)), 0);
    EXPECT_NE(CdWriteOps.beginTao, LegacyCdWriteOps.beginTao);  // the static table is untouched

    // Rebinding to the static record before the copy goes.
    BindDriverContext(&context, &kMmcWriterDriver);
    // Until the rebinding, the context's objects pointed into these tables, and freeing them first
    // would leave those pointers dangling. The call also nulls the copy's slots, which the loop
    // below relies on.
    FreeMediaOpTables(&copy);
    for (MediaOpTable* table : copy.tables)
        EXPECT_EQ(table, nullptr);
    EXPECT_EQ(context.mediaObjects[kCdRw]->table, &CdWriteOps);
}

TEST(MediaDriver, ContextOnTheDefaultDriverReadsEveryDiscTypeGenerically)
{
    DriverContext context;
    BindDriverContext(&context, &kDefaultDriver);
    for (int i = 0; i < kDiscTypeCount; ++i) {
        EXPECT_EQ(context.mediaObjects[i]->table, &ReadOnlyGenericOps) << i;
        EXPECT_EQ(context.mediaObjects[i]->owner, &context);
        EXPECT_EQ(context.mediaObjects[i]->context, &context);
        // The index is found from the object alone, so the object must be one of those the context
        // holds.
        EXPECT_EQ(GetMediaDiscTypeIndex(context.mediaObjects[i]), i);
    }
    // The default record leaves these operations empty, and whoever calls them must check for
    // null. Sense data and the transfer buffer are still provided.
    EXPECT_EQ(kDefaultDriver.readCdStructure, nullptr);
    EXPECT_EQ(kDefaultDriver.openTray, nullptr);
    EXPECT_EQ(kDefaultDriver.closeTray, nullptr);
    EXPECT_EQ(kDefaultDriver.lockTray, nullptr);
    EXPECT_EQ(kDefaultDriver.modeSense, nullptr);
    EXPECT_EQ(kDefaultDriver.modeSelect, nullptr);
    EXPECT_EQ(kDefaultDriver.waitForCompletion, nullptr);
    EXPECT_NE(kDefaultDriver.getSenseInfo, nullptr);
    EXPECT_NE(kDefaultDriver.getTransferBuffer, nullptr);

    // An object of another context belongs to no disc type here.
    MediaObject stray;
    stray.owner = &context;
    // 0 is also the answer for the object in slot 0, as the loop above shows at i = 0. The result
    // alone therefore does not tell a foreign object from that one.
    EXPECT_EQ(GetMediaDiscTypeIndex(&stray), 0);
}

} // namespace
