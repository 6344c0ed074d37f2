// The lists a drive database chooses implementations from: their names and positions, the
// defaults the static tables hold at them, and a choice written into a per-drive copy.
#include <gtest/gtest.h>

#include <string>

#include "driver/MediaDriver.h"
#include "driver/OperationAlternatives.h"

namespace {

using namespace media_tables;

TEST(OperationAlternatives, ListsStandInTheDatabaseOrderWithTheirPositionsAndTargets)
{
    struct Case {
        const char* name;
        // True when the function pointer sits in the driver record itself, as with ModeSense, and
        // false when it sits in the table of a disc type.
        bool driverOperation;
        // target is the slot number inside the record or the table, and it means nothing without
        // the flag above: ModeSense and BeginSAO both have 5. positions is the number of choices
        // without the closing null entry.
        int target, positions;
    };
    // The database names positions, so neither the order nor the lengths may change.
    const Case cases[kAlternativeListCount] = {
        {"OpenTray", true, 7, 2},         {"CloseTray", true, 8, 2},        {"GetBufferCapacity", true, 13, 2},
        {"ModeSense", true, 5, 3},        {"ModeSelect", true, 6, 3},       {"SetWriteOptions", false, 4, 14},
        {"BeginTAO", false, 9, 10},       {"CloseTrack", false, 11, 8},     {"EndTAO", false, 12, 17},
        {"BeginSAO", false, 5, 23},       {"EndSAO", false, 6, 19},         {"OpenTrack", false, 10, 7},
        {"Write", false, 15, 9},          {"Read", false, 19, 5},           {"ReadCDStructure", true, 3, 3},
        {"SetReadOptions", false, 18, 4}, {"GetReaderCaps", false, 0, 4},   {"GetWriterCaps", false, 1, 11},
        {"GetCapacity", false, 2, 7},     {"GetFirstWriteAddress", false, 3, 3}, {"EraseDisc", false, 17, 8},
        {"GetRACaps", false, 31, 5},      {"ReadTrackState", false, 32, 7}, {"EnumFormats", false, 23, 7},
        {"FormatRATrack", false, 24, 6},  {"CloseRASession", false, 25, 9}, {"OpenRATrack", false, 26, 5},
        {"FlushRATrack", false, 27, 1},   {"Verify", false, 28, 1},         {"WriteAndVerify", false, 29, 1},
        {"CloseRATrack", false, 30, 5},   {"ReadMediaManufacturerInfo", false, 33, 5},
        {"EnumWriteSpeeds", false, 34, 4}, {"ReadMediaBCAInfo", false, 36, 3},
    };
    for (int i = 0; i < kAlternativeListCount; ++i) {
        // A reference and not a copy, because the lookup by name is later compared with the
        // address of this very element.
        const OperationAlternatives& list = kOperationAlternatives[i];
        const Case& c = cases[i];
        EXPECT_EQ(std::string(list.name), c.name) << i;
        EXPECT_EQ(list.driverOperation, c.driverOperation) << c.name;
        EXPECT_EQ(list.target, c.target) << c.name;
        EXPECT_EQ(list.count, c.positions) << c.name;
        // A list therefore needs room for count + 1 entries: OpenTray has its two choices at 0 and
        // 1 and the null at 2.
        EXPECT_EQ(list.entries[list.count], nullptr) << c.name << " is closed by a null entry";
        // Finds the list by name and returns the element of the static array itself, so pointers
        // to it stay valid and can be compared.
        EXPECT_EQ(FindOperationAlternatives(c.name), &list);
    }
    EXPECT_EQ(FindOperationAlternatives("GetBlockingFactor"), nullptr);  // slot 16 cannot be configured
    // A null name is answered like an unknown one, with no list.
    EXPECT_EQ(FindOperationAlternatives(nullptr), nullptr);
}

TEST(OperationAlternatives, StaticTablesHoldTheImplementationOfTheirDefaultPosition)
{
    MediaDriver record{};  // a record whose every disc type reads one table
    struct Case {
        const MediaOpTable* table;
        const char* operation;
        // The position is that of the first equal entry. The function in BeginTAO of DvdRamOps
        // stands at 0 and at 4 in its list, and 0 is reported.
        int position;  // -1: empty, or an implementation of its own outside the list
    };
    const Case cases[] = {
        {&LegacyCdWriteOps, "BeginTAO", 0},         {&DvdRamOps, "BeginTAO", 0},  // 4 is the same "true"
        {&CdWriteOps, "BeginTAO", 1},               {&DvdRamOps, "BeginSAO", 8},
        {&DvdPlusRwOps, "OpenTrack", 5},            {&DvdPlusRwOps, "CloseTrack", 5},
        {&DvdRamOps, "EndTAO", 4},                  {&DvdRamOps, "CloseRASession", 2},
        {&BdReOps, "CloseRASession", 2},            {&DvdRamOps, "GetFirstWriteAddress", 2},
        {&BdReOps, "GetFirstWriteAddress", 2},      {&CdReadOps, "GetCapacity", 0},
        {&HdDvdReadOps, "GetCapacity", 0},          {&ScsiCdReadOps, "ReadMediaManufacturerInfo", 0},
        {&ReadOnlyGenericOps, "ReadMediaManufacturerInfo", 0}, {&BdReadOps, "ReadMediaManufacturerInfo", 4},
        {&DvdReadOps, "EnumWriteSpeeds", 0},        {&ReadOnlyGenericOps, "EnumWriteSpeeds", 0},
        {&DvdMinusROps, "GetWriterCaps", 1},        {&DvdMinusRwOps, "GetWriterCaps", 1},
        {&DvdPlusROps, "GetWriterCaps", 5},         {&DvdPlusRDlOps, "GetWriterCaps", 7},
        {&DvdMinusRDlOps, "GetWriterCaps", 9},      {&DvdPlusRDlOps, "GetCapacity", 2},
        {&BdROps, "GetCapacity", 2},                {&DvdPlusRwOps, "GetFirstWriteAddress", 1},
        {&DvdPlusROps, "ReadMediaManufacturerInfo", 3}, {&DvdPlusRwOps, "ReadMediaManufacturerInfo", 3},
        {&DvdPlusROps, "EndTAO", 11},               {&DvdPlusRDlOps, "EndSAO", 17},
        {&DvdPlusROps, "BeginSAO", 9},              {&DvdPlusRDlOps, "BeginSAO", 13},
    };
    for (const Case& c : cases) {
        // Every disc type gets the table under test, so it does not matter which one is asked
        // about below. The cast only meets the type of the slots; the test writes nothing through
        // these borrowed pointers and does not pass the record to FreeMediaOpTables.
        for (MediaOpTable*& table : record.tables)
            table = const_cast<MediaOpTable*>(c.table);
        const OperationAlternatives* list = FindOperationAlternatives(c.operation);
        ASSERT_NE(list, nullptr) << c.operation;
        EXPECT_EQ(AlternativePosition(record, *list, kCdRw), c.position) << c.operation;
    }
    // The MMC mode-page operations are position 0; the copy can take the single-read ones.
    const OperationAlternatives& sense = *FindOperationAlternatives("ModeSense");
    const OperationAlternatives& select = *FindOperationAlternatives("ModeSelect");
    // Mode sense and mode select are held in the driver record, not per disc type, so 0 is passed
    // for the disc type.
    EXPECT_EQ(AlternativePosition(kMmcWriterDriver, sense, 0), 0);
    EXPECT_EQ(AlternativePosition(kMmcDvdDriver, select, 0), 0);
    EXPECT_EQ(AlternativePosition(kScsiReaderDriver, sense, 0), 2);  // the SCSI-2 variant
    MediaDriver copy{};
    AllocMediaOpTables(&copy);
    CopyMediaDriver(&copy, &kMmcWriterDriver);
    // The choice goes into a copy, since the static records are shared by all the tests.
    ASSERT_TRUE(SetAlternative(&copy, sense, 0, 1));
    ASSERT_TRUE(SetAlternative(&copy, select, 0, 1));
    EXPECT_EQ(AlternativePosition(copy, sense, 0), 1);
    EXPECT_EQ(AlternativePosition(copy, select, 0), 1);
    // The copy now holds another function than the record it came from, which shows that the write
    // did not reach the static record.
    EXPECT_NE(copy.modeSense, kMmcWriterDriver.modeSense);
    FreeMediaOpTables(&copy);
}

TEST(OperationAlternatives, AChoiceChangesOneDiscTypeOfAPerDriveCopy)
{
    MediaDriver copy{};
    AllocMediaOpTables(&copy);
    CopyMediaDriver(&copy, &kMmcDvdDriver);
    // This list has three positions, 0 to 2, and the limits tested further down follow from that.
    const OperationAlternatives& firstWritable = *FindOperationAlternatives("GetFirstWriteAddress");
    // CD-R and CD-RW share DvdDriveCdWriteOps in the record.
    ASSERT_TRUE(SetAlternative(&copy, firstWritable, kCdRw, 2));
    EXPECT_EQ(AlternativePosition(copy, firstWritable, kCdRw), 2);
    // Calls through the slot to show that the chosen function is in place: position 2 is the one
    // that DvdRamOps holds, which answers false without using the object.
    EXPECT_FALSE(copy.tables[kCdRw]->getFirstWriteAddress(nullptr, 0, 0, 1, nullptr));
    // CD-R started with the same functions as CD-RW and keeps them, because the copy has one table
    // per disc type. Had the two still shared a table, this choice would have changed both.
    EXPECT_EQ(copy.tables[kCdR]->getFirstWriteAddress, DvdDriveCdWriteOps.getFirstWriteAddress);
    EXPECT_EQ(kMmcDvdDriver.tables[kCdRw]->getFirstWriteAddress, DvdDriveCdWriteOps.getFirstWriteAddress);

    // Outside the list, no table: nothing changes.
    const auto before = copy.tables[kCdR]->getFirstWriteAddress;
    // -1 and 3 lie just outside 0 to 2. Position 3 is where the closing null entry stands, so
    // accepting it would empty the slot instead of choosing an implementation.
    for (int position : {-1, 3})
        EXPECT_FALSE(SetAlternative(&copy, firstWritable, kCdR, position)) << position;
    // kDiscTypeCount is one past the last valid index, and position 2 is valid, so the refusal can
    // come only from the disc type.
    EXPECT_FALSE(SetAlternative(&copy, firstWritable, kDiscTypeCount, 2));
    EXPECT_EQ(copy.tables[kCdR]->getFirstWriteAddress, before);
    FreeMediaOpTables(&copy);
    // After the freeing the table pointers are null. Both functions must notice that before they
    // reach for a slot: the choice is refused and the position reads as -1.
    EXPECT_FALSE(SetAlternative(&copy, firstWritable, kCdR, 2));
    EXPECT_EQ(AlternativePosition(copy, firstWritable, kCdR), -1);
}

TEST(OperationAlternatives, SequentialDvdAndBdTablesHoldTheirRecordingDefaults)
{
    // The order of these names is the column order of the positions below. A name inserted in the
    // middle needs a value at the same place in every row.
    const char* operations[] = {"SetWriteOptions", "BeginTAO", "OpenTrack", "CloseTrack", "EndTAO", "BeginSAO",
                                "EndSAO", "GetWriterCaps", "GetCapacity", "GetFirstWriteAddress", "EraseDisc",
                                "ReadMediaManufacturerInfo", "ReadMediaBCAInfo", "EnumWriteSpeeds"};
    // Taken from the array, so that the rows widen with it. A row with too few values would be
    // filled up with 0, which is checked as a real position and not skipped.
    constexpr int kOperations = sizeof operations / sizeof operations[0];
    struct Case {
        const char* name;
        const MediaOpTable* table;
        int positions[kOperations];  // in the order of operations; -2: not this test's concern
    };
    // The DVD-R and DVD-RW rows are equal. The dual-layer rows differ from their single-layer ones
    // in BeginSAO and GetWriterCaps alone: 16 and 9 against 7 and 1 for DVD-R, 13 and 7 against 9
    // and 5 for DVD+R.
    const Case cases[] = {
        {"DvdMinusROps", &DvdMinusROps, {6, 2, 2, 3, 15, 7, 16, 1, 2, 1, 6, 2, 1, 2}},
        {"DvdMinusRDlOps", &DvdMinusRDlOps, {6, 2, 2, 3, 15, 16, 16, 9, 2, 1, 6, 2, 1, 2}},
        {"DvdMinusRwOps", &DvdMinusRwOps, {6, 2, 2, 3, 15, 7, 16, 1, 2, 1, 6, 2, 1, 2}},
        {"DvdPlusROps", &DvdPlusROps, {8, 2, 2, 7, 11, 9, 17, 5, 2, 1, 3, 3, 1, 2}},
        {"DvdPlusRDlOps", &DvdPlusRDlOps, {8, 2, 2, 7, 11, 13, 17, 7, 2, 1, 3, 3, 1, 2}},
        {"BdROps", &BdROps, {13, 7, 6, 7, 16, 15, 18, 8, 2, 1, 3, 4, 2, 2}},
        {"DvdMinusRwRoOps", &DvdMinusRwRoOps, {-2, -2, -2, -2, -2, -2, -2, -2, 2, 1, 6, 2, 1, 2}},
        {"DvdPlusRwOps", &DvdPlusRwOps, {8, -2, 5, 5, -2, -2, -2, -2, 2, 1, 2, 3, 1, 2}},
        {"DvdRamOps", &DvdRamOps, {-2, -2, -2, -2, -2, -2, -2, -2, -2, 2, -2, 1, 1, 2}},
        {"DvdReadOps", &DvdReadOps, {-2, -2, -2, -2, -2, -2, -2, -2, 0, -2, -2, 0, 1, 0}},
        {"DvdDriveCdWriteOps", &DvdDriveCdWriteOps, {11, 1, 1, 0, 1, 5, 0, 0, 1, 0, 6, 0, 1, 3}},
    };
    MediaDriver record{};
    for (const Case& c : cases) {
        for (MediaOpTable*& table : record.tables)
            table = const_cast<MediaOpTable*>(c.table);
        for (int i = 0; i < kOperations; ++i) {
            // The marker is -2 because -1 is a result AlternativePosition can give, so a row could
            // still expect it.
            if (c.positions[i] == -2)
                continue;
            const OperationAlternatives* list = FindOperationAlternatives(operations[i]);
            ASSERT_NE(list, nullptr) << operations[i];
            // Any disc type would do here, as the loop above put the same table into all of them.
            EXPECT_EQ(AlternativePosition(record, *list, kDvdMinusR), c.positions[i]) << c.name << " " << operations[i];
        }
    }
}

} // namespace
