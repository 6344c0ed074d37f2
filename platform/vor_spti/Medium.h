#pragma once
// A virtual disc: its profile, sessions and tracks, and the image file holding its user data.
// Writing changes it as a recorder changes a disc: tracks open, grow and close, sessions
// close, the image file grows; BLANK and FORMAT UNIT reset it.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/vor_spti/CueSheet.h"
#include "platform/vor_spti/ImageFile.h"
#include "platform/vor_spti/ScenarioConfig.h"
#include "platform/vor_spti/Sense.h"

namespace vor_spti {

// nullopt: the operation succeeded; otherwise the sense to answer with.
using Failure = std::optional<Sense>;

// The kind of blocks a write outside a cue sheet sends (from the write parameters page).
struct WriteFormat {
  uint16_t blockBytes = 2048;
  bool audio = false;
  uint8_t mode = 1;
};

class Medium {
 public:
  static constexpr uint16_t kUserBlockBytes = 2048;

  // Opens the image; an image that cannot be opened leaves the drive without a medium.
  explicit Medium(const MediumConfig& config);

  bool present() const { return config_.profile != nullptr && image_.isOpen(); }
  const MediumProfile* profile() const { return config_.profile; }
  DiscStatus status() const { return config_.status; }
  bool lastSessionOpen() const { return config_.lastSessionOpen; }
  bool formatted() const { return config_.formatted; }
  uint32_t capacity() const { return config_.capacity; }
  const std::vector<TrackConfig>& tracks() const { return config_.tracks; }
  const LayerSettings& layers() const { return config_.layers; }
  const std::vector<uint8_t>& cdTextPacks() const { return config_.cdTextPacks; }
  const std::string& manufacturer() const { return config_.manufacturer; }
  const std::string& mediaTypeId() const { return config_.mediaTypeId; }
  const std::vector<uint8_t>& bca() const { return config_.bca; }
  bool dualLayer() const;
  // Layer 0's capacity in blocks (the whole capacity of a single-layer disc).
  uint32_t layerZeroBlocks() const;
  // SEND DISC STRUCTURE 20h and 21h: a value of 0 or past the capacity is refused.
  Failure setLayerBoundary(uint32_t blocks);
  Failure setMiddleAreaStart(uint32_t lba);
  // The disc as a saved scenario keeps it: during a test write, as it was before the test.
  MediumConfig snapshot() const { return dry_ ? dry_->config : config_; }
  bool saoActive() const { return sao_.has_value(); }
  // The next block and the lead-out of a session-at-once run (0 without one).
  int64_t saoNext() const { return sao_ ? sao_->next : 0; }
  int64_t saoLeadOut() const { return sao_ ? sao_->leadOut : 0; }

  // Recorded blocks of the track holding lba (nullptr when lba lies in no recorded area).
  const TrackConfig* recordedTrackAt(int64_t lba) const;
  // Reads `blocks` stored blocks from lba, all from one track; each is that track's block size.
  Failure readBlocks(int64_t lba, uint32_t blocks, uint8_t* out, uint32_t outSize) const;
  // The last block that holds data, -1 on a blank disc.
  int64_t lastRecordedLba() const;
  int sessionCount() const;        // sessions holding tracks, the open one included
  int lastCompleteSession() const;  // 0 when none

  // Writes `blocks` blocks at lba from data (format.blockBytes per block; a session-at-once run
  // follows its cue sheet instead). `written` receives how many were stored before a failure.
  Failure write(int64_t lba, uint32_t blocks, const uint8_t* data, const WriteFormat& format, uint32_t* written);
  Failure reserveTrack(uint32_t blocks);
  Failure closeTrack(int number);
  // Closes the open session; finalize makes the disc complete, otherwise it stays appendable.
  Failure closeSession(bool finalize);
  Failure blank();
  // BLANK type 2: the disc's last recorded track, named by its number, becomes the open end of
  // its session again (the whole session goes when it was its only track).
  Failure blankTrack(uint32_t number);
  // BLANK type 6: the last session that holds data goes; the disc before it stays appendable.
  Failure blankLastSession();
  // FORMAT UNIT with one format descriptor (MMC-6 6.5): formatType as in the descriptor;
  // type 0x13 (DVD-RW grow) keeps the data, every other type starts the medium afresh.
  Failure format(uint8_t formatType, uint32_t blocks);
  Failure applyCueSheet(const CueSheet& cue);
  // Ends a session-at-once run whose last block was written (the lead-out follows on
  // SYNCHRONIZE CACHE). True when a run ended.
  bool finishSessionAtOnce(bool finalize);
  // Bytes the host sends for `blocks` blocks from lba: blocks x defaultBytes, or what the cue
  // sheet's data forms say during a session-at-once run (-1 when the blocks lie outside it).
  int64_t hostBytesFor(int64_t lba, uint32_t blocks, uint16_t defaultBytes) const;

  // A test write (the Test Write bit of page 05): from beginTestWrite on, tracks and sessions
  // change as in a recording, but no block reaches the image; endTestWrite gives the disc back
  // as it was before the test.
  void beginTestWrite();
  void endTestWrite();
  bool testWriting() const { return dry_.has_value(); }
  // Whether the reserved tracks of a disc-at-once recording are written to their end, with no
  // session-at-once run and no track-at-once track still open: the point at which a drive
  // that writes reserved tracks ends the recording on SYNCHRONIZE CACHE.
  bool reservedTracksFilled() const;

  // The track that WRITE at lba goes to, for READ TRACK INFORMATION of an open track.
  const TrackConfig* trackByNumber(int number) const;
  int trackNumberOf(const TrackConfig* t) const;

 private:
  // A changed sector must look changed to every reader, whatever part of the block it asks
  // for, so the one user byte is inverted where the read comes from the image.
  void flipUserBytes(const TrackConfig& t, int64_t lba, uint32_t blocks, uint8_t* out) const;
  struct CueRange {
    int64_t start;
    int64_t end;
    int hostBytes;
    int mainBytes;
  };
  struct SaoRun {
    int64_t next;
    int64_t leadOut;
    std::vector<CueRange> ranges;
  };

  TrackConfig* invisibleTrack();
  TrackConfig* writableTrackAt(int64_t lba);
  uint64_t imageEnd() const;
  void appendInvisible(int session, int64_t start);
  int64_t nextSessionStart(int64_t end) const;
  Failure writeSessionAtOnce(int64_t lba, uint32_t blocks, const uint8_t* data, uint32_t* written);
  Failure storeBlocks(TrackConfig& t, int64_t lba, uint32_t blocks, const uint8_t* data);
  void closeOpenTracks();
  // The rewritable media BLANK takes; a restricted-overwrite DVD-RW becomes sequential.
  Failure blankable();

  struct DryRun {
    MediumConfig config;
    std::optional<SaoRun> sao;
  };

  MediumConfig config_;
  ImageFile image_;
  std::optional<SaoRun> sao_;
  std::optional<DryRun> dry_;  // the disc as it was when a test write began
};

}  // namespace vor_spti
