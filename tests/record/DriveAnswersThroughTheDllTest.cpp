// What real drives answer on the way, taken as a host takes the writing and erasing roads
// through orbx.dll's exports, over a virtual drive of each medium whose scenario file answers
// so: a unit attention once after a reset or a medium change, a drive that becomes ready, a
// flush refused while the drive is busy. A command the drive did not carry out is sent again and
// the step ends as if nothing had happened; a failure names the drive's sense; after a failed
// write nothing is closed that was not asked for. No message the host is told of keeps a
// placeholder of its text.
#include "tests/record/OneFaultyRecorder.h"

#include "orbx/ICDRom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace recordtest;

constexpr std::int32_t kWriteFailed = -43, kGeneralOptionsFailed = -46, kDriveCommandFailed = -125;
constexpr std::uint8_t kBlank = 0xA1, kFormatUnit = 0x04, kCloseTrackSession = 0x5B;

struct Medium {
    const char* name;
    const char* lines;   // the target's medium lines
    bool inPlace;        // an overwrite medium, written where it stands
    std::uint8_t erase;  // the command that erases it (BLANK, FORMAT UNIT), 0: not erasable
};

void PrintTo(const Medium& medium, std::ostream* out) { *out << medium.name; }

enum class Step { Write, Erase };

// One answer of the drive: target 0's fault sections (%OP% the medium's WRITE, %LBA% the block
// of its middle WRITE, %ERASE% the command that erases it) and how the step ends.
struct Answer {
    const char* name;
    Step step;
    const char* faults;
    bool done;               // the step's result
    int key, asc, ascq;      // the sense the fault answers with
    int sendsInARow;         // the command first answered so, sent that often one after the other
    // A failed write leaves a disc written once open: no CLOSE TRACK/SESSION after the failure,
    // and the disc not finalized.
    bool leftOpen = false;
    // The command the first error told of names (-125 with the sense), where the step's own
    // message names neither; 0: not looked at.
    std::uint8_t named = 0;
    const char* media = nullptr;  // the media whose road sends the command; null: every one
    std::int32_t error = kWriteFailed;  // a failed write's last error
};

constexpr int kNotCounted = -1;

const Answer kAnswers[] = {
    {"UnitAttentionOfAPowerOnOnTheFirstCommand", Step::Write, "Opcode=0x00\nSense=06/29/00\n", true, 6, 0x29, 0,
     2},
    {"UnitAttentionOfAMediumChangeOnTheFirstCommand", Step::Write, "Opcode=0x00\nSense=06/28/00\n", true, 6, 0x28, 0,
     2},
    {"UnitAttentionOfAResetOnAMiddleWrite", Step::Write, "Opcode=%OP%\nLbaFirst=%LBA%\nLbaLast=%LBA%\nSense=06/29/00\n",
     true, 6, 0x29, 0, 2},
    {"UnitAttentionOfAResetThreeTimesOnAMiddleWrite", Step::Write,
     "Opcode=%OP%\nLbaFirst=%LBA%\nLbaLast=%LBA%\nCount=3\nSense=06/29/00\n", true, 6, 0x29, 0, 4},
    {"UnitAttentionOfAResetFourTimesOnAMiddleWriteIsFinal", Step::Write,
     "Opcode=%OP%\nLbaFirst=%LBA%\nLbaLast=%LBA%\nCount=4\nSense=06/29/00\n", false, 6, 0x29, 0, 4},
    {"UnitAttentionOfAResetOnTheErase", Step::Erase, "Opcode=%ERASE%\nSense=06/29/00\n", true, 6, 0x29, 0, 2},
    // The disc-in-drive probe waits, once a second, for a drive that becomes ready or is busy.
    {"BecomingReadyOnTheFirstTwoProbes", Step::Write, "Opcode=0x00\nCount=2\nSense=02/04/01\n", true, 2, 4, 1, 3},
    {"FormatInProgressOnTheFirstProbe", Step::Write, "Opcode=0x00\nSense=02/04/04\n", true, 2, 4, 4, 2},
    {"OperationInProgressOnTheFirstProbe", Step::Write, "Opcode=0x00\nSense=02/04/07\n", true, 2, 4, 7, 2},
    // A flush the drive refuses while it writes out its buffer is sent again, and the close that
    // follows it runs.
    {"LongWriteInProgressOnTheFlushThreeTimes", Step::Write,
     "Kind=NotReadyProgress\nOpcode=0x35\nCount=3\nSense=02/04/08\n", true, 2, 4, 8, 4},
    // Nothing is closed over a write that failed.
    {"MediumErrorOnEveryWriteFromTheMiddleOn", Step::Write, "Opcode=%OP%\nLbaFirst=%LBA%\nCount=0\nSense=03/0C/00\n",
     false, 3, 0x0C, 0, 1, true},
    {"MediumErrorOnTheFirstWrite", Step::Write, "Opcode=%OP%\nLbaLast=%FIRST%\nCount=0\nSense=03/0C/00\n", false, 3,
     0x0C, 0, 1, true},
    // "Mode select failed", "Formatting failed" and an erase's failure name the command the
    // drive refused and its sense first.
    {"ModeSelectRefused", Step::Write, "Opcode=0x55\nCount=0\nSense=05/26/00\n", false, 5, 0x26, 0, kNotCounted,
     false, 0x55, "CdR CdRw DvdMinusR", kGeneralOptionsFailed},
    {"FormatUnitRefusedOnTheErase", Step::Erase, "Opcode=0x04\nCount=0\nSense=03/31/00\n", false, 3, 0x31, 0,
     kNotCounted, false, 0x04, "DvdPlusRw BdRe"},
    {"WriteRefusedWhileTheEraseOverwrites", Step::Erase, "Opcode=0x2A\nCount=0\nSense=03/0C/00\n", false, 3, 0x0C, 0,
     kNotCounted, false, 0x2A, "BdRe"},
};

class DriveAnswersThroughTheDllPair : public OneFaultyRecorder, public ::testing::WithParamInterface<Medium> {
protected:
    void SetUp() override
    {
        useMedium(GetParam().lines, GetParam().inPlace);
        OneFaultyRecorder::SetUp();
    }
    // How often the first command answered with the sense went out one after the other: it and
    // each send that followed the same answer (0 when none was answered so).
    int sendsInARow(int key, int asc, int ascq) const
    {
        std::vector<vor_spti::LogEntry> log;
        for (int i = 0, n = module.logCount(0, 0); i < n; ++i) {
            vor_spti::LogEntry entry{};
            module.get<int(__cdecl*)(int, int, int, void*)>("VorSpti_GetLogEntry")(0, 0, i, &entry);
            log.push_back(entry);
        }
        const auto answered = [&](const vor_spti::LogEntry& e) {
            return e.status == 2 && e.senseKey == key && e.asc == asc && e.ascq == ascq;
        };
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (!answered(log[i]))
                continue;
            int sends = 1;
            for (std::size_t j = i + 1; j < log.size() && answered(log[j - 1]) &&
                                        std::memcmp(log[j].cdb, log[i].cdb, log[i].cdbLength) == 0;
                 ++j)
                ++sends;
            return sends;
        }
        return 0;
    }
};

TEST_P(DriveAnswersThroughTheDllPair, EachAnswerEndsTheStepAsTheDriveMeantIt)
{
    const Medium& m = GetParam();
    // A write without faults shows where the medium's WRITE commands start.
    ASSERT_TRUE(write()) << messages.list();
    std::uint8_t opcode = 0;
    const std::vector<std::int32_t> starts = writeStarts(&opcode);
    ASSERT_GE(starts.size(), 3u);
    const bool finalizedWhenWritten = disc(0)->IsFinalized();
    int row = 0;
    for (const Answer& a : kAnswers) {
        if ((a.step == Step::Erase && !m.erase) || (a.media && !std::strstr(a.media, m.name)))
            continue;
        SCOPED_TRACE(a.name);
        std::string faults = a.faults;
        const auto put = [&](const std::string& name, const std::string& value) {
            for (std::size_t p; (p = faults.find(name)) != std::string::npos;)
                faults.replace(p, name.size(), value);
        };
        put("%OP%", std::to_string(opcode));
        put("%LBA%", std::to_string(starts[starts.size() / 2]));
        put("%FIRST%", std::to_string(starts.front()));
        put("%ERASE%", std::to_string(m.erase));
        const std::string name = "answer" + std::to_string(row++);
        const std::string sections = "[Adapter0.Target0.Fault0]\n" + faults;
        bool done = false;
        if (a.step == Step::Write) {
            ASSERT_NO_FATAL_FAILURE(insert(name, sections));
            done = write();
        } else {
            // A disc that holds data, written before the drive answers so: erased quickly where
            // BLANK erases it, else as a whole.
            ASSERT_NO_FATAL_FAILURE(insert(name, ""));
            ASSERT_TRUE(write()) << messages.list();
            last.reset();
            const std::string saved = scenario.file(name + "-written.ini");
            ASSERT_TRUE(module.get<int(__cdecl*)(const char*)>("VorSpti_SaveScenario")(saved.c_str()));
            std::ofstream(saved, std::ios::app) << sections;
            ASSERT_TRUE(module.load(saved));
            bool blank = false;
            done = erase(m.erase == kBlank, &blank);
        }
        EXPECT_EQ(done, a.done) << messages.list();
        if (a.sendsInARow != kNotCounted) {
            EXPECT_EQ(sendsInARow(a.key, a.asc, a.ascq), a.sendsInARow);
        }
        if (a.done && a.step == Step::Write) {
            expectImageOnMedium();
            // Closed as the good write closes it.
            Ref<orbx::ICDR> written = disc(0);
            ASSERT_TRUE(written);
            EXPECT_EQ(written->IsFinalized(), finalizedWhenWritten);
        }
        if (a.leftOpen && !m.inPlace) {
            const std::vector<Logged> failed = commands(0, opcode);
            ASSERT_FALSE(failed.empty());
            int firstFailure = -1;
            for (const Logged& w : failed)
                if (w.entry.status == 2 && firstFailure < 0)
                    firstFailure = w.index;
            ASSERT_GE(firstFailure, 0);
            for (const Logged& close : commands(0, kCloseTrackSession))
                EXPECT_LT(close.index, firstFailure) << "a CLOSE TRACK/SESSION of function " << int(close.entry.cdb[2] & 7)
                                                     << " after the failed WRITE";
            Ref<orbx::ICDR> after = disc(0);
            ASSERT_TRUE(after);
            EXPECT_FALSE(after->IsFinalized());
        }
        if (a.named) {
            // What a host shows of the failure: the first error it is told of.
            const auto first = std::find_if(messages.seen.begin(), messages.seen.end(),
                                            [](const ErrorMessages::Seen& e) { return e.id < 0; });
            ASSERT_NE(first, messages.seen.end());
            EXPECT_EQ(first->id, kDriveCommandFailed) << first->shown;
            EXPECT_EQ(first->opcode, a.named) << first->shown;
            EXPECT_EQ(first->key, a.key) << first->shown;
            EXPECT_EQ(first->asc, a.asc) << first->shown;
            EXPECT_EQ(first->ascq, a.ascq) << first->shown;
        }
        if (!a.done) {
            if (a.step == Step::Write) {
                EXPECT_EQ(lastError(), a.error);
            }
            EXPECT_TRUE(messages.namesSense(a.key, a.asc, a.ascq)) << messages.list();
        }
        EXPECT_EQ(messages.unfilled(), "");
        last.reset();
    }
}

// A drive that says a long write is in progress on every WRITE: the request is sent again for
// the time one command may take, the library's real 150 s from its first attempt, and then the
// write fails with that sense. CTest runs it for one medium, apart from the enumeration's lock.
TEST_P(DriveAnswersThroughTheDllPair, ALongWriteInProgressForEverEndsTheWriteWithinTheCommandsTimeOut)
{
    ASSERT_TRUE(write()) << messages.list();
    std::uint8_t opcode = 0;
    const std::vector<std::int32_t> starts = writeStarts(&opcode);
    ASSERT_GE(starts.size(), 3u);
    ASSERT_NO_FATAL_FAILURE(insert("busy", "[Adapter0.Target0.Fault0]\nCount=0\nSense=02/04/08\nOpcode=" +
                                               std::to_string(opcode) + "\nLbaFirst=" +
                                               std::to_string(starts[starts.size() / 2]) + "\n"));
    const ULONGLONG began = GetTickCount64();
    EXPECT_FALSE(write());
    const ULONGLONG seconds = (GetTickCount64() - began) / 1000;
    EXPECT_GE(seconds, 149u);
    EXPECT_LT(seconds, 200u);
    EXPECT_EQ(lastError(), kWriteFailed);
    EXPECT_TRUE(messages.namesSense(2, 0x04, 0x08)) << messages.list();
    EXPECT_EQ(messages.unfilled(), "");
}

const Medium kMedia[] = {
    {"CdR", "Medium=CD-R\nStatus=blank\n", false, 0},
    {"CdRw", "Medium=CD-RW\nStatus=blank\n", false, kBlank},
    {"DvdMinusR", "Medium=DVD-R\nStatus=blank\n", false, 0},
    {"DvdPlusR", "Medium=DVD+R\nStatus=blank\n", false, 0},
    {"DvdPlusRw", "Medium=DVD+RW\n", true, kFormatUnit},
    {"BdR", "Medium=BD-R\nStatus=blank\n", false, 0},
    {"BdRe", "Medium=BD-RE\n", true, kFormatUnit},
};

INSTANTIATE_TEST_SUITE_P(Media, DriveAnswersThroughTheDllPair, ::testing::ValuesIn(kMedia),
                         [](const ::testing::TestParamInfo<Medium>& info) { return std::string(info.param.name); });

} // namespace
