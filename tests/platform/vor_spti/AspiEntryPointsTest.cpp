// The ASPI for Win32 surface of vor_spti.dll as the library uses it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/platform/vor_spti/VirtualDriveFixture.h"

namespace vor_spti_test {
namespace {

using namespace vor_spti;

class AspiEntryPoints : public VirtualDriveFixture {};

TEST_F(AspiEntryPoints, ExportsEveryNameOfTheDefFileUndecorated) {
  std::ifstream def(ORBX_SOURCE_DIR "/platform/vor_spti/vor_spti.def");
  ASSERT_TRUE(def.good());
  std::string line;
  int names = 0;
  while (std::getline(def, line)) {
    if (line.empty() || line.rfind("LIBRARY", 0) == 0 || line.rfind("EXPORTS", 0) == 0) continue;
    EXPECT_NE(aspi.proc(line.c_str()), nullptr) << line;
    ++names;
  }
  EXPECT_GT(names, 8);
  AspiClient copy(L"WNASPI32.DLL");
  ASSERT_TRUE(copy.loaded());
  EXPECT_NE(copy.proc("SendASPI32Command"), nullptr);
}

TEST_F(AspiEntryPoints, ReportsAdaptersTargetsAndDeviceTypes) {
  EXPECT_EQ(aspi.supportInfo(), 0x0101u);

  uint8_t block[258] = {};
  auto* inq = reinterpret_cast<SrbHaInquiry*>(block);
  inq->header.SRB_Cmd = static_cast<uint8_t>(AspiCommand::HostAdapterInquiry);
  ASSERT_EQ(aspi.send(inq), aspi_status::Complete);
  EXPECT_EQ(inq->HA_Count, 1);
  EXPECT_NE(std::memcmp(inq->HA_Identifier, "epst", 4), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(inq->HA_Identifier), 10), "VIRTUAL HA");
  EXPECT_EQ(inq->HA_Unique[3], 2);
  uint32_t maxTransfer;
  std::memcpy(&maxTransfer, inq->HA_Unique + 4, 4);
  EXPECT_EQ(maxTransfer, 65536u);
  EXPECT_EQ(inq->header.SRB_Hdr_Rsvd, 0u);

  struct Case {
    uint8_t adapter, target;
    uint8_t status;
  };
  const Case cases[] = {{0, 0, aspi_status::Complete}, {0, 1, aspi_status::Complete},
                        {0, 2, aspi_status::NoDevice}, {1, 0, aspi_status::InvalidHostAdapter}};
  for (const Case& c : cases) {
    SrbGetDeviceType dev{};
    dev.header.SRB_Cmd = static_cast<uint8_t>(AspiCommand::GetDeviceType);
    dev.header.SRB_HaId = c.adapter;
    dev.SRB_Target = c.target;
    EXPECT_EQ(aspi.send(&dev), c.status) << int(c.adapter) << ":" << int(c.target);
    EXPECT_EQ(dev.header.SRB_Status, c.status);
    if (c.status == aspi_status::Complete) {
      EXPECT_EQ(dev.SRB_DeviceType, kDeviceTypeCdrom);
    }
  }

  std::memset(block, 0, sizeof block);
  inq->header.SRB_Cmd = static_cast<uint8_t>(AspiCommand::HostAdapterInquiry);
  inq->header.SRB_HaId = 1;
  EXPECT_EQ(aspi.send(inq), aspi_status::InvalidHostAdapter);
}

TEST_F(AspiEntryPoints, RefusesMalformedRequestBlocks) {
  std::vector<uint8_t> buf(70000);
  struct Case {
    const char* what;
    uint8_t target;
    uint8_t cdbLength;
    uint32_t length;
    uint8_t flags;
    uint8_t status;
  };
  const Case cases[] = {
      {"no CDB", 0, 0, 0, 0, aspi_status::InvalidSrb},
      {"CDB over 16 bytes", 0, 17, 0, 0, aspi_status::InvalidSrb},
      {"both directions", 0, 6, 16, aspi_flags::DataIn | aspi_flags::DataOut, aspi_status::InvalidSrb},
      {"transfer over the maximum", 0, 10, 65537, aspi_flags::DataIn, aspi_status::BufferTooBig},
      {"empty target", 5, 6, 0, 0, aspi_status::NoDevice},
  };
  for (const Case& c : cases) {
    SrbExecScsiCmd srb;
    AspiClient::prepare(&srb, 0, c.target, {0x00, 0, 0, 0, 0, 0}, Dir::None, buf.data(), c.length);
    srb.SRB_CDBLen = c.cdbLength;
    srb.header.SRB_Flags = c.flags;
    EXPECT_EQ(aspi.send(&srb), c.status) << c.what;
    EXPECT_EQ(srb.header.SRB_Status, c.status) << c.what;
  }
  EXPECT_EQ(aspi.send(nullptr), aspi_status::InvalidSrb);
  SrbHeader unknown{0x42, 0, 0, 0, 0};
  EXPECT_EQ(aspi.send(&unknown), aspi_status::InvalidCommand);
}

TEST_F(AspiEntryPoints, RequestsWithoutNotificationArePolledThroughTheirStatus) {
  uint8_t reply[44] = {};
  SrbExecScsiCmd srb;
  AspiClient::prepare(&srb, 0, 0, {0x12, 0, 0, 0, 44, 0}, Dir::In, reply, sizeof reply);
  const uint32_t sent = aspi.send(&srb);
  EXPECT_TRUE(sent == aspi_status::Pending || sent == aspi_status::Complete);
  for (int i = 0; i < 2000 && srb.header.SRB_Status == aspi_status::Pending; ++i) Sleep(1);
  EXPECT_EQ(srb.header.SRB_Status, aspi_status::Complete);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply + 8), 6), "EMUDRV");
}

TEST_F(AspiEntryPoints, DelayedCommandEndsOnlyWhenTheTestClockMoves) {
  FaultSpec delay;
  delay.opcode = 0x00;
  delay.kind = FaultKind::Delay;
  delay.delayMs = 60000;
  ASSERT_TRUE(aspi.injectFault(0, 0, delay));
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SrbExecScsiCmd srb;
  AspiClient::prepare(&srb, 0, 0, {0x00, 0, 0, 0, 0, 0}, Dir::None, nullptr, 0, aspi_flags::EventNotify);
  srb.SRB_PostProc = event;
  EXPECT_EQ(aspi.send(&srb), aspi_status::Pending);
  EXPECT_EQ(WaitForSingleObject(event, 200), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(srb.header.SRB_Status, aspi_status::Pending);
  aspi.advanceClock(59999);
  EXPECT_EQ(WaitForSingleObject(event, 100), static_cast<DWORD>(WAIT_TIMEOUT));
  aspi.advanceClock(1);
  EXPECT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(srb.header.SRB_Status, aspi_status::Complete);
  CloseHandle(event);
}

TEST_F(AspiEntryPoints, ReportedTargetsSetsTheInquirysTargetCount) {
  struct Case {
    const char* key;  // the ReportedTargets line, or empty
    uint8_t reported;
  };
  const Case cases[] = {{"", 3}, {"ReportedTargets=0\n", 0}, {"ReportedTargets=8\n", 8}};
  for (const Case& c : cases) {
    load(std::string("[Scenario]\nAdapters=1\n[Adapter0]\nIdentifier=ATAPI\nTargets=3\n") + c.key +
         "[Adapter0.Target2]\nMedium=CD-ROM\nImage=cd.img\n"
         "[Adapter0.Target0]\nPresent=0\n[Adapter0.Target1]\nPresent=0\n");
    uint8_t block[258] = {};
    auto* inq = reinterpret_cast<SrbHaInquiry*>(block);
    inq->header.SRB_Cmd = static_cast<uint8_t>(AspiCommand::HostAdapterInquiry);
    ASSERT_EQ(aspi.send(inq), aspi_status::Complete);
    EXPECT_EQ(inq->HA_Unique[3], c.reported) << c.key;
    // The drive behind the reported count stays where it is.
    SrbGetDeviceType dev{};
    dev.header.SRB_Cmd = static_cast<uint8_t>(AspiCommand::GetDeviceType);
    dev.SRB_Target = 2;
    EXPECT_EQ(aspi.send(&dev), aspi_status::Complete) << c.key;
  }
  EXPECT_FALSE(aspi.loadScenario(folder.write(
      "bad.ini", "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\nReportedTargets=256\n[Adapter0.Target0]\nMedium=none\n")));
  EXPECT_NE(aspi.lastError().find("ReportedTargets"), std::string::npos);
}

TEST_F(AspiEntryPoints, SignalInCallEndsTheRequestInsideTheCallAndStillSignals) {
  FaultSpec fault;
  fault.opcode = 0x00;
  fault.kind = FaultKind::SignalInCall;
  ASSERT_TRUE(aspi.injectFault(0, 0, fault));
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SrbExecScsiCmd srb;
  AspiClient::prepare(&srb, 0, 0, {0x00, 0, 0, 0, 0, 0}, Dir::None, nullptr, 0, aspi_flags::EventNotify);
  srb.SRB_PostProc = event;
  EXPECT_EQ(aspi.send(&srb), aspi_status::Complete);
  EXPECT_EQ(srb.header.SRB_Status, aspi_status::Complete);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  // Only the one armed occurrence: the next request ends in the call without a signal.
  AspiClient::prepare(&srb, 0, 0, {0x00, 0, 0, 0, 0, 0}, Dir::None, nullptr, 0, aspi_flags::EventNotify);
  srb.SRB_PostProc = event;
  EXPECT_EQ(aspi.send(&srb), aspi_status::Complete);
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(aspi.logCount(), 2);
  CloseHandle(event);
}

TEST_F(AspiEntryPoints, AbortEndsAQueuedRequestAndResetAnswersGood) {
  FaultSpec delay;
  delay.opcode = 0x00;
  delay.kind = FaultKind::Delay;
  delay.delayMs = 1000;
  ASSERT_TRUE(aspi.injectFault(0, 0, delay));
  SrbExecScsiCmd first, second;
  AspiClient::prepare(&first, 0, 0, {0x00, 0, 0, 0, 0, 0}, Dir::None, nullptr, 0);
  AspiClient::prepare(&second, 0, 0, {0x00, 0, 0, 0, 0, 0}, Dir::None, nullptr, 0);
  EXPECT_EQ(aspi.send(&first), aspi_status::Pending);
  EXPECT_EQ(aspi.send(&second), aspi_status::Pending);  // queued behind the delayed one
  SrbAbort abort{};
  abort.header.SRB_Cmd = static_cast<uint8_t>(AspiCommand::AbortSrb);
  abort.SRB_ToAbort = &second;
  EXPECT_EQ(aspi.send(&abort), aspi_status::Complete);
  EXPECT_EQ(second.header.SRB_Status, aspi_status::Aborted);
  aspi.advanceClock(1000);
  for (int i = 0; i < 2000 && first.header.SRB_Status == aspi_status::Pending; ++i) Sleep(1);
  EXPECT_EQ(first.header.SRB_Status, aspi_status::Complete);

  SrbResetDevice reset{};
  reset.header.SRB_Cmd = static_cast<uint8_t>(AspiCommand::ResetDevice);
  EXPECT_EQ(aspi.send(&reset), aspi_status::Complete);
}

TEST_F(AspiEntryPoints, HeldDelayedRequestEndsAbortedOnAbortAndOnReset) {
  for (const bool byReset : {false, true}) {
    SCOPED_TRACE(byReset ? "SC_RESET_DEV" : "SC_ABORT_SRB");
    FaultSpec delay;
    delay.opcode = 0x00;
    delay.kind = FaultKind::Delay;
    delay.delayMs = 60000;
    ASSERT_TRUE(aspi.injectFault(0, 0, delay));
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    SrbExecScsiCmd held;
    AspiClient::prepare(&held, 0, 0, {0x00, 0, 0, 0, 0, 0}, Dir::None, nullptr, 0, aspi_flags::EventNotify);
    held.SRB_PostProc = event;
    ASSERT_EQ(aspi.send(&held), aspi_status::Pending);
    // The clock never moves: only the abort or the reset can end it, and its status is final
    // when that call returns.
    if (byReset) {
      SrbResetDevice reset{};
      reset.header.SRB_Cmd = static_cast<uint8_t>(AspiCommand::ResetDevice);
      EXPECT_EQ(aspi.send(&reset), aspi_status::Complete);
    } else {
      SrbAbort abort{};
      abort.header.SRB_Cmd = static_cast<uint8_t>(AspiCommand::AbortSrb);
      abort.SRB_ToAbort = &held;
      EXPECT_EQ(aspi.send(&abort), aspi_status::Complete);
    }
    EXPECT_EQ(held.header.SRB_Status, aspi_status::Aborted);
    EXPECT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);
    // The target takes the next command at once.
    SrbExecScsiCmd next;
    AspiClient::prepare(&next, 0, 0, {0x00, 0, 0, 0, 0, 0}, Dir::None, nullptr, 0);
    aspi.send(&next);
    for (int i = 0; i < 2000 && next.header.SRB_Status == aspi_status::Pending; ++i) Sleep(1);
    EXPECT_EQ(next.header.SRB_Status, aspi_status::Complete);
    CloseHandle(event);
  }
}

TEST_F(AspiEntryPoints, RecordsTimeoutsPerTarget) {
  auto getTimeout = reinterpret_cast<int(__cdecl*)(int, int)>(reinterpret_cast<void*>(aspi.proc("VorSpti_GetTimeout")));
  SrbGetSetTimeouts t{};
  t.header.SRB_Cmd = static_cast<uint8_t>(AspiCommand::GetSetTimeouts);
  t.header.SRB_Flags = aspi_flags::DataOut;
  t.SRB_Target = 1;
  t.SRB_Lun = 0xFF;
  t.SRB_Timeout = 1440;
  EXPECT_EQ(aspi.send(&t), aspi_status::Complete);
  EXPECT_EQ(getTimeout(0, 1), 1440);
  EXPECT_EQ(getTimeout(0, 0), 0);
  t.SRB_Target = 0xFF;
  t.SRB_Timeout = 20;
  EXPECT_EQ(aspi.send(&t), aspi_status::Complete);
  EXPECT_EQ(getTimeout(0, 0), 20);
  EXPECT_EQ(getTimeout(0, 1), 20);
}

// A validator laid out as the library's: slot 0 destroy, slot 1 validateDrive.
class RecordingValidator : public IDriveValidator {
 public:
  void destroy() override { ++destroyed; }
  bool validateDrive(const char* pnpId, char* reason, int reasonSize) override {
    ids.push_back(pnpId);
    return ids.size() != 2;  // the second drive is blocked
  }
  std::vector<std::string> ids;
  int destroyed = 0;
};

TEST_F(AspiEntryPoints, OptionalEntryPoints) {
  auto lockDrive = reinterpret_cast<int(__cdecl*)(int, int, int)>(reinterpret_cast<void*>(aspi.proc("LockDrive")));
  auto unlockDrive = reinterpret_cast<int(__cdecl*)(int, int, int)>(reinterpret_cast<void*>(aspi.proc("UnlockDrive")));
  auto letter = reinterpret_cast<DWORD(__cdecl*)(int, int, int)>(reinterpret_cast<void*>(aspi.proc("GetDriveLetter")));
  auto counts = reinterpret_cast<int(__cdecl*)(int, int, int*, int*)>(reinterpret_cast<void*>(aspi.proc("VorSpti_GetLockCounts")));
  auto validate = reinterpret_cast<int(__cdecl*)(IDriveValidator*)>(reinterpret_cast<void*>(aspi.proc("ValidateDrives")));
  auto verdict = reinterpret_cast<int(__cdecl*)(int, int)>(reinterpret_cast<void*>(aspi.proc("VorSpti_GetValidation")));

  EXPECT_NE(lockDrive(0, 0, 0), 0);
  EXPECT_NE(lockDrive(0, 0, 0), 0);
  EXPECT_NE(unlockDrive(0, 0, 0), 0);
  EXPECT_EQ(lockDrive(0, 7, 0), 0);
  int locks = -1, unlocks = -1;
  ASSERT_TRUE(counts(0, 0, &locks, &unlocks));
  EXPECT_EQ(locks, 2);
  EXPECT_EQ(unlocks, 1);

  EXPECT_EQ(letter(0, 0, 0) & 0xFF, static_cast<DWORD>('E'));
  EXPECT_EQ(letter(0, 1, 0) & 0xFF, 0u);

  EXPECT_EQ(verdict(0, 0), -1);
  RecordingValidator v;
  EXPECT_EQ(validate(&v), 2);
  ASSERT_EQ(v.ids.size(), 2u);
  EXPECT_NE(v.ids[0].find("EMUDRV_DVDR_WRITER_1.23"), std::string::npos) << v.ids[0];
  EXPECT_NE(v.ids[0], v.ids[1]);
  EXPECT_EQ(v.destroyed, 0);  // the library owns the validator
  EXPECT_EQ(verdict(0, 0), 1);
  EXPECT_EQ(verdict(0, 1), 0);
}

TEST_F(AspiEntryPoints, DefaultLookupTakesTheScenarioNamedByTheEnvironment) {
  const std::string one = folder.write("one.ini",
                                       "[Scenario]\nAdapters=2\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=none\n"
                                       "[Adapter1]\nTargets=0\n");
  ASSERT_TRUE(SetEnvironmentVariableA("VOR_SPTI_SCENARIO", one.c_str()));
  auto load = reinterpret_cast<int(__cdecl*)(const char*)>(reinterpret_cast<void*>(aspi.proc("VorSpti_LoadScenario")));
  EXPECT_EQ(load(nullptr), 1) << aspi.lastError();
  SetEnvironmentVariableA("VOR_SPTI_SCENARIO", nullptr);
  EXPECT_EQ(aspi.supportInfo(), 0x0102u);
  // A drive without a medium answers, but not for the medium.
  EXPECT_TRUE(aspi.exec({0x12, 0, 0, 0, 36, 0}, Dir::In, std::vector<uint8_t>(36).data(), 36).good());
  const CommandOutcome o = aspi.exec({0x00, 0, 0, 0, 0, 0});
  EXPECT_EQ(o.key, 2);
  EXPECT_EQ(o.asc, 0x3A);
}

// A scenario named without its folder, by the variable or by the test entry point, is the
// current folder's file, as any program opens a file so named.
TEST_F(AspiEntryPoints, AScenarioNamedWithoutItsFolderIsTheCurrentFolders) {
  folder.write("here.ini", "[Scenario]\nAdapters=2\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=none\n"
                           "[Adapter1]\nTargets=0\n");
  char before[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(sizeof before, before), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(folder.path().c_str()));
  ASSERT_TRUE(SetEnvironmentVariableA("VOR_SPTI_SCENARIO", "here.ini"));
  auto load = reinterpret_cast<int(__cdecl*)(const char*)>(reinterpret_cast<void*>(aspi.proc("VorSpti_LoadScenario")));
  EXPECT_EQ(load(nullptr), 1) << aspi.lastError();
  SetEnvironmentVariableA("VOR_SPTI_SCENARIO", nullptr);
  EXPECT_EQ(aspi.supportInfo(), 0x0102u);
  EXPECT_TRUE(aspi.loadScenario(".\\here.ini")) << aspi.lastError();
  EXPECT_EQ(aspi.supportInfo(), 0x0102u);
  EXPECT_FALSE(aspi.loadScenario("missing.ini"));
  EXPECT_NE(aspi.lastError().find(folder.file("missing.ini")), std::string::npos) << aspi.lastError();
  SetCurrentDirectoryA(before);
}

// The scenario may give another support status, an old manager's say, beside the adapter count;
// a saved scenario keeps it.
TEST_F(AspiEntryPoints, TheScenarioGivesTheSupportStatus) {
  const std::string old = folder.write("old.ini", "[Scenario]\nAdapters=2\nSupportStatus=0xE1\n[Adapter0]\nTargets=0\n"
                                                  "[Adapter1]\nTargets=0\n");
  ASSERT_TRUE(aspi.loadScenario(old)) << aspi.lastError();
  EXPECT_EQ(aspi.supportInfo(), 0xE102u);
  const std::string saved = folder.file("saved.ini");
  ASSERT_TRUE(aspi.saveScenario(saved));
  ASSERT_TRUE(aspi.loadScenario(saved)) << aspi.lastError();
  EXPECT_EQ(aspi.supportInfo(), 0xE102u);
  const std::string wrong = folder.write("wrong.ini", "[Scenario]\nAdapters=1\nSupportStatus=0x1E1\n");
  EXPECT_FALSE(aspi.loadScenario(wrong));
  EXPECT_NE(aspi.lastError().find("SupportStatus"), std::string::npos) << aspi.lastError();
}

TEST_F(AspiEntryPoints, WithoutAScenarioTheSystemDrivesAreOffered) {
  SetEnvironmentVariableA("VOR_SPTI_SCENARIO", nullptr);
  auto load = reinterpret_cast<int(__cdecl*)(const char*)>(reinterpret_cast<void*>(aspi.proc("VorSpti_LoadScenario")));
  EXPECT_EQ(load(nullptr), 0);
  const uint32_t info = aspi.supportInfo();
  EXPECT_EQ(info >> 8, 0x01u);
  EXPECT_LE(info & 0xFF, 1u);  // one adapter holding the CD-ROM drive letters, when there are any
  if ((info & 0xFF) == 1) {
    uint8_t block[258] = {};
    auto* inq = reinterpret_cast<SrbHaInquiry*>(block);
    ASSERT_EQ(aspi.send(inq), aspi_status::Complete);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inq->HA_Identifier), 11), "VOR_SPTI PT");
  }
}

TEST_F(AspiEntryPoints, UnusableScenarioLeavesNoAdaptersAndSaysWhy) {
  struct Case {
    const char* ini;
    const char* message;
  };
  const Case cases[] = {
      {"[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=DVD-Z\n", "unknown Medium"},
      {"[Scenario]\nAdapters=99\n", "Adapters"},
      {"[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=DVD-R\nPage2A=2A 0G\n", "hex"},
      {"[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=CD-R\nTracks=1\n"
       "[Adapter0.Target0.Track1]\nSize=10\nWritten=11\n",
       "bad track"},
      {"[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=DVD-ROM\nImage=none.iso\n",
       "image cannot be opened"},
  };
  for (const Case& c : cases) {
    const std::string path = folder.write("bad.ini", c.ini);
    EXPECT_FALSE(aspi.loadScenario(path)) << c.ini;
    EXPECT_NE(aspi.lastError().find(c.message), std::string::npos) << aspi.lastError();
    EXPECT_EQ(aspi.supportInfo(), 0x0100u);
  }
  EXPECT_FALSE(aspi.loadScenario(folder.file("missing.ini")));
}

}  // namespace
}  // namespace vor_spti_test
