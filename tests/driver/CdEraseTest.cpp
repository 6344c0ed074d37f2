// Blanking a virtual CD-RW: the BLANK the erase operations send, the drive's progress as the
// callback sees it, the disc blank afterwards, a refusal without a cause that must not pass
// for an erase, and exclusive access given back on every path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/MmcDiscInfo.h"
#include "driver/CdErase.h"
#include "driver/MediaDriver.h"
#include "driver/OperationAlternatives.h"
#include "driver/RecordingCommands.h"
#include "drives/Dev_Teac_CD_512EB.h"
#include "tests/driver/RecordingDriveTest.h"

namespace {

using namespace recordingtest;

// A CD-RW holding one complete track.
constexpr const char* kWrittenCdRw = "Medium=CD-RW\nStatus=complete\nImmediatePolls=3\nTracks=1\n"
                                     "[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=300\nWritten=300\n"
                                     "State=complete\n";

class CdErase : public RecordingDriveTest {
protected:
    void SetUp() override
    {
        RecordingDriveTest::SetUp();
        ASSERT_TRUE(load({kWrittenCdRw}));
        ASSERT_EQ(discStatus(), 2);
        bus.clearLog();
        locksBefore = lockCounts();
    }
    int discStatus()
    {
        std::uint8_t* data = nullptr;
        if (!MMCReadDiscInformation(context(), &data, false, false))
            return -1;
        const int status = data[2] & 3;
        FreeReply(data);
        return status;
    }
    std::pair<int, int> lockCounts()
    {
        using Fn = int(__cdecl*)(int, int, int*, int*);
        auto counts = reinterpret_cast<Fn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"vor_spti.dll"), "VorSpti_GetLockCounts")));
        int locks = 0, unlocks = 0;
        if (counts)
            counts(0, 0, &locks, &unlocks);
        return {locks, unlocks};
    }
    // Taken once and given back once by the operation.
    void expectLockedAndReleased()
    {
        const auto now = lockCounts();
        EXPECT_EQ(now.first - locksBefore.first, 1);
        EXPECT_EQ(now.second - locksBefore.second, 1);
    }
    int reports() const { return scsiErrorReports(); }
    // Sense bytes the module returns for BLANK, as the drive gave them.
    void blankSense(const Bytes& sense) { ASSERT_TRUE(bus.setSense(0, 0, 0xA1, sense.data(), int(sense.size()))); }

    std::pair<int, int> locksBefore;
};

TEST_F(CdErase, QuickAndFullBlankWaitWithTheDrivesProgressAndLeaveTheDiscBlank)
{
    for (bool quick : {true, false}) {
        SCOPED_TRACE(quick ? "quick" : "full");
        ASSERT_TRUE(load({kWrittenCdRw}));
        bus.clearLog();
        g_percents.clear();
        locksBefore = lockCounts();
        EXPECT_TRUE(EraseDiscBlank(media(kCdRw), quick, recordPercent, nullptr));
        const auto blanks = cdbsOf(0xA1);
        ASSERT_EQ(blanks.size(), 1u);
        EXPECT_EQ(blanks[0], (Bytes{0xA1, static_cast<std::uint8_t>(quick ? 0x11 : 0x10), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        // Three polls NOT READY, their SKSV 0x4000, 0x8000 and 0xC000 as per cent.
        EXPECT_EQ(g_percents, (std::vector<double>{25.0, 50.0, 75.0}));
        EXPECT_EQ(discStatus(), 0);
        expectLockedAndReleased();
        EXPECT_EQ(reports(), 0);
    }
}

TEST_F(CdErase, TheTablesEraseWithBlankAndTheVariantHandsAFullEraseToTheDriveClass)
{
    EXPECT_EQ(media_tables::CdWriteOps.eraseDisc, EraseDiscBlank);
    EXPECT_EQ(media_tables::LegacyCdWriteOps.eraseDisc, EraseDiscBlank);
    EXPECT_EQ(media_tables::BdROps.eraseDisc, EraseDiscBlank);

    // The ATAPI class has no erase of its own: no BLANK, one report, the drive released.
    EXPECT_FALSE(EraseDiscDriveClass(media(kCdRw), false, recordPercent, nullptr));
    EXPECT_TRUE(cdbsOf(0xA1).empty());
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(discStatus(), 2);
    expectLockedAndReleased();

    // A quick erase is BLANK all the same.
    locksBefore = lockCounts();
    EXPECT_TRUE(EraseDiscDriveClass(media(kCdRw), true, nullptr, nullptr));
    EXPECT_EQ(cdbsOf(0xA1).size(), 1u);
    expectLockedAndReleased();
}

TEST_F(CdErase, ARefusedBlankFailsWithOneReportWithoutWaiting)
{
    refuse(0xA1);
    EXPECT_FALSE(EraseDiscBlank(media(kCdRw), true, recordPercent, nullptr));
    EXPECT_EQ(opcodes(), (std::vector<int>{0xA1}));
    EXPECT_EQ(reports(), 1);
    EXPECT_TRUE(g_percents.empty());
    expectLockedAndReleased();
}

TEST_F(CdErase, ABlankRefusedWithoutACauseSucceedsOnlyWhenTheDiscIsBlank)
{
    // The drive refused, and said nothing: all-zero sense, or NO SENSE in fixed format.
    const Bytes cases[] = {Bytes(18, 0), Bytes{0x70, 0, 0x00, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    for (const Bytes& sense : cases) {
        SCOPED_TRACE(sense[0]);
        ASSERT_TRUE(load({kWrittenCdRw}));
        locksBefore = lockCounts();
        messages.clear();
        blankSense(sense);
        // Waited for as if started, but the disc still holds its track: not erased.
        EXPECT_FALSE(EraseDiscBlank(media(kCdRw), true, nullptr, nullptr));
        EXPECT_EQ(discStatus(), 2);
        EXPECT_EQ(reports(), 1);
        expectLockedAndReleased();
        // The same through the BLANK of the DVD tables' erase.
        messages.clear();
        EXPECT_FALSE(MMCBlank(context(), 1, 50, nullptr, nullptr));
        EXPECT_EQ(reports(), 1);

        // A disc that is blank after the wait was blanked, whatever the command answered.
        ASSERT_TRUE(load({kBlankCdRw}));
        blankSense(sense);
        locksBefore = lockCounts();
        EXPECT_TRUE(EraseDiscBlank(media(kCdRw), false, nullptr, nullptr));
        EXPECT_TRUE(MMCBlank(context(), 0, 50, nullptr, nullptr));
        bus.setSense(0, 0, 0xA1, nullptr, -1);
    }
}

TEST_F(CdErase, AFullEraseByTheDriveClassTakesAFailureWithoutCauseOnlyFromAnEmptyDisc)
{
    // The drive database picks the drive class's own full erase; the class is the polled
    // BLANK that the MMC recorder classes share.
    MediaDriver copy{};
    AllocMediaOpTables(&copy);
    CopyMediaDriver(&copy, &kMmcWriterDriver);
    ASSERT_TRUE(SetAlternative(&copy, *FindOperationAlternatives("EraseDisc"), kCdRw, 0));
    struct Case {
        const char* name;
        const char* disc;
        bool fault;
        std::uint8_t key, asc, ascq;
        bool senseless;  // the drive fails the BLANK without sense data
        bool erased;
        const char* reported;  // in the report of a failure
    };
    const Case cases[] = {
        {"a good blank", kWrittenCdRw, false, 0, 0, 0, false, true, nullptr},
        {"no cause, the disc still written", kWrittenCdRw, true, 3, 0, 0, false, false, "(3:00/00)"},
        {"no cause, illegal request, the disc still written", kWrittenCdRw, true, 5, 0, 0, false, false,
         "(5:00/00)"},
        {"no cause, the disc empty", kBlankCdRw, true, 3, 0, 0, false, true, nullptr},
        {"no sense data at all", kBlankCdRw, false, 0, 0, 0, true, false, "UNKNOWN RESPONSE"},
        {"not ready", kWrittenCdRw, true, 2, 0x04, 0x07, false, false, "(2:04/07)"},
        {"a medium error", kWrittenCdRw, true, 3, 0x31, 0x00, false, false, "(3:31/00)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load({c.disc}));
        BindDriverContext(context(), &copy);
        Dev_Teac_CD_512EB recorder{&orbx::scsiManager()};
        ASSERT_TRUE(recorder.attach(0, 0, 0)) << recorder.getErrorText();
        ScsiDevice* own = context()->recorder;
        context()->recorder = &recorder;
        bus.clearLog();
        messages.clear();
        if (c.fault)
            inject(0xA1, FaultKind::Sense, c.key, c.asc, c.ascq, 1);
        const Bytes noSense(18, 0);
        if (c.senseless)
            blankSense(noSense);
        const bool erased = context()->mediaObjects[kCdRw]->table->eraseDisc(media(kCdRw), false, nullptr, nullptr);
        context()->recorder = own;
        BindDriverContext(context(), &kMmcWriterDriver);
        EXPECT_EQ(erased, c.erased);
        const auto blanks = cdbsOf(0xA1);
        ASSERT_EQ(blanks.size(), 1u);
        EXPECT_EQ(blanks[0], (Bytes{0xA1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(discStatus(), c.erased || c.disc == kBlankCdRw ? 0 : 2);
        EXPECT_EQ(reports(), c.erased ? 0 : 1);
        if (c.reported) {
            ASSERT_FALSE(messages.texts.empty());
            EXPECT_NE(messages.texts.back().find(c.reported), std::string::npos) << messages.texts.back();
        }
        bus.clearFaults();
        bus.setSense(0, 0, 0xA1, nullptr, -1);
    }
    FreeMediaOpTables(&copy);
}

TEST_F(CdErase, MmcBlankRefusedAsNotReadySucceedsOnlyWhenTheDiscReadsEmpty)
{
    // NOT READY may mean the blank runs, or that the drive was busy and never started it: the
    // unit ready again after the wait says nothing about the disc.
    struct Case {
        const char* name;
        const char* disc;
        bool erased;
    };
    for (const Case& c : {Case{"written disc", kWrittenCdRw, false}, Case{"blank disc", kBlankCdRw, true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load({c.disc}));
        inject(0xA1, FaultKind::Sense, 2, 0x04, 0x07, 1);
        EXPECT_EQ(MMCBlank(context(), 1, 50, nullptr, nullptr), c.erased);
        const std::vector<int> sent = opcodes();
        ASSERT_GE(sent.size(), 3u);
        EXPECT_EQ(sent.front(), 0xA1);
        EXPECT_EQ(sent[1], 0x00);  // waited for the unit
        EXPECT_EQ(sent.back(), 0x51);  // then asked the disc
        EXPECT_EQ(reports(), c.erased ? 0 : 1);
        if (!c.erased) {
            EXPECT_EQ(discStatus(), 2);
            // The report names the refusal, not the read that found the disc unchanged.
            ASSERT_FALSE(messages.texts.empty());
            EXPECT_NE(messages.texts.back().find("(2:04/07)"), std::string::npos) << messages.texts.back();
        }
        bus.clearFaults();
    }
}

TEST_F(CdErase, MmcBlankSendsTheTypeWithImmedAndWaitsForTheUnit)
{
    EXPECT_TRUE(MMCBlank(context(), 1, 50, recordPercent, nullptr));
    EXPECT_EQ(cdbsOf(0xA1).front(), (Bytes{0xA1, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(g_percents, (std::vector<double>{25.0, 50.0, 75.0}));
    EXPECT_EQ(opcodes().back(), 0x51);
    EXPECT_EQ(discStatus(), 0);

    struct Case {
        const char* name;
        std::uint8_t key, asc, ascq;
        bool waits;
    };
    const Case cases[] = {
        {"not ready: started", 2, 0x04, 0x07, true},
        {"illegal request", 5, 0x24, 0x00, false},
        {"medium error", 3, 0x0C, 0x00, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.clearFaults();
        bus.clearLog();
        inject(0xA1, FaultKind::Sense, c.key, c.asc, c.ascq, 1);
        EXPECT_EQ(MMCBlank(context(), 0, 50, nullptr, nullptr), c.waits);
        EXPECT_EQ(bus.logCount() > 1, c.waits);
    }
}

TEST_F(CdErase, AMediumTakenOutDuringTheWaitEndsIt)
{
    inject(0x00, FaultKind::Sense, 2, 0x3A, 0x00, 1000);
    EXPECT_FALSE(EraseDiscBlank(media(kCdRw), true, nullptr, nullptr));
    EXPECT_LT(g_nowMs, 10000);
    EXPECT_EQ(reports(), 1);
    expectLockedAndReleased();
}

} // namespace
