#pragma once
// One virtual MMC drive at one target: it answers the commands of a recorder from its
// scenario settings and its medium. Commands to one drive are serialised by its lock (the
// library's status thread and its writer send concurrently).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/vor_spti/CommandLog.h"
#include "platform/vor_spti/CommandLogFile.h"
#include "platform/vor_spti/DiscReplies.h"
#include "platform/vor_spti/FaultInjector.h"
#include "platform/vor_spti/FeatureList.h"
#include "platform/vor_spti/Medium.h"
#include "platform/vor_spti/ModePages.h"
#include "platform/vor_spti/ScenarioConfig.h"
#include "platform/vor_spti/ScsiRequest.h"

namespace vor_spti {

class VirtualDrive {
 public:
  explicit VirtualDrive(const DriveConfig& config);

  uint8_t deviceType() const { return config_.deviceType; }
  char driveLetter() const { return config_.driveLetter; }
  bool hasMedium() const { return medium_->present(); }
  const DriveConfig& config() const { return config_; }
  std::string pnpId(int adapter, int target) const;

  // Takes the fault (if any) that the next command gets; called in submission order.
  std::optional<FaultPlan> planFor(const ScsiRequest& request);
  ScsiResult execute(const ScsiRequest& request, const std::optional<FaultPlan>& plan);

  // The scenario settings with the medium as it is now, for saving.
  DriveConfig snapshot();
  // Writes the state file of a drive that remembers its disc, when its state changed since the
  // file was last written (a disc left as the scenario gave it needs none).
  void persist();

  CommandLog& log() { return log_; }
  FaultInjector& faults() { return faults_; }
  // Test answers for one opcode that no medium gives: reply bytes (good status) or raw sense
  // bytes (check condition). An empty answer removes the opcode's.
  void setCannedReply(uint8_t opcode, const uint8_t* data, size_t length);
  void setCannedSense(uint8_t opcode, const uint8_t* sense, size_t length);
  void clearCanned(uint8_t opcode);
  void clearAllCanned();
  void setTimeoutHalfSeconds(uint32_t t);
  uint32_t timeoutHalfSeconds();
  int lock(bool exclusive);  // counts LockDrive / UnlockDrive calls
  void counts(int* locks, int* unlocks);
  void setValidated(bool ok);
  int validated();
  // The 16 sub-channel bytes a raw write gave the block at lba; false when none came.
  bool subChannel(int64_t lba, uint8_t* out);

 private:
  struct Busy {
    int remaining = 0;
    int total = 0;
    uint8_t ascq = 0x07;
  };

  ScsiResult dispatch(const ScsiRequest& r, ByteCursor cdb, const std::optional<FaultPlan>& plan);
  bool needsMedium(uint8_t opcode) const;
  void persistLocked();
  bool answersWhileBusy(uint8_t opcode) const;
  Sense busySense();
  void startImmediate(bool immediate, uint8_t ascq);
  uint16_t currentProfile() const;
  WriteFormat writeFormat() const;
  // Page 05 asks for a test write on a medium whose recording it governs.
  bool testWriteAsked() const;
  // Starts a test write before a recording command, or ends one after it.
  void beforeRecording(uint8_t opcode);
  void afterRecording(uint8_t opcode, ByteCursor cdb, bool sessionEnded);

  Failure inquiry(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out);
  Failure requestSense(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out);
  Failure getConfiguration(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out);
  Failure modeSense(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out);
  Failure modeSelect(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out);
  Failure modeSense6(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out);
  Failure modeSelect6(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out);
  Failure startStop(ByteCursor cdb);
  // READ(6) and READ(10) from lba on.
  Failure read(const ScsiRequest& r, int64_t lba, uint32_t blocks, ScsiResult& out);
  Failure readCd(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out);
  // The whole 2352-byte sector at lba: stored, or built from the stored user data.
  Failure rawSector(const TrackConfig& t, int64_t lba, uint8_t* out);
  void formattedQ(const TrackConfig& t, int64_t lba, uint8_t* q) const;
  Failure write(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out, const std::optional<FaultPlan>& plan);
  Failure verify10(const ScsiRequest& r, ByteCursor cdb);
  uint32_t formattedLastLba() const;
  Failure write6(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out);
  Failure closeTrackSession(ByteCursor cdb);
  Failure sendCueSheet(const ScsiRequest& r, ByteCursor cdb);
  Failure formatUnit(const ScsiRequest& r, ByteCursor cdb);
  Failure getPerformance(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out);
  Failure readBufferCapacity(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out);
  Failure setStreaming(const ScsiRequest& r, ByteCursor cdb);
  Failure mechanismStatus(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out);
  Failure sendDiscStructure(const ScsiRequest& r, ByteCursor cdb);
  Failure dataOut(const ScsiRequest& r, uint32_t needed, ByteCursor* data) const;
  // The opcodes of a vendor command set (VendorCommandSet.h).
  Failure vendorCommand(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out);
  // Raw blocks of 2352 bytes and 16 bytes of P/Q sub-channel, from the lead-in on.
  Failure rawWrite(const ScsiRequest& r, int64_t lba, uint32_t blocks, ScsiResult& out);
  // A vendor set's write of whole blocks at lba: blocks before the program area and past a
  // disc-at-once layout are taken and dropped, the others stored.
  Failure positionedWrite(const ScsiRequest& r, int64_t lba, uint32_t blocks, uint32_t blockBytes, ScsiResult& out);
  Failure readCdda(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out);
  // The number and first block of the track a track-at-once write would start next (after the
  // open track's blocks when it has some); false when the disc takes no more tracks.
  bool nextTrack(int* number, int64_t* address) const;
  // The next writable address of the open track (0 when there is none).
  int64_t openTrackPosition() const;
  // Closes the written open track and the session, as the vendor fixations do.
  Failure closeWritten(bool finalize);

  static Failure reply(const ScsiRequest& r, const std::vector<uint8_t>& bytes, uint32_t allocation, ScsiResult& out);

  DriveConfig config_;
  std::mutex mutex_;
  std::unique_ptr<Medium> medium_;
  ModePages pages_;
  FeatureList features_;
  CommandLog log_;
  CommandLogFile logFile_;
  FaultInjector faults_;
  struct Canned {
    bool sense = false;
    std::vector<uint8_t> bytes;
  };
  std::map<uint8_t, Canned> canned_;
  Busy busy_;
  Sense lastSense_;
  bool trayOpen_ = false;
  bool preventRemoval_ = false;
  uint32_t readBlockLength_ = 2048;
  uint32_t timeoutHalfSeconds_ = 0;
  int locks_ = 0;
  int unlocks_ = 0;
  int validated_ = -1;
  // Vendor sets: where addressless writes go, whether the track being written is audio, and
  // the disc-at-once layout of 0xED (start, end, audio).
  int64_t position_ = 0;
  bool trackAudio_ = false;
  struct LayoutEntry {
    int64_t start, end;
    bool audio;
  };
  std::vector<LayoutEntry> layout_;
  bool rawWritten_ = false;
  std::map<int64_t, std::array<uint8_t, 16>> subChannel_;
  MediumConfig persisted_;  // the recorded state as the state file last got it
};

}  // namespace vor_spti
