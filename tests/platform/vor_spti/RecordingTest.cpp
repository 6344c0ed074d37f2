// Writing virtual discs as the recording paths do, and reading back what was written.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "tests/platform/vor_spti/VirtualDriveFixture.h"

namespace vor_spti_test {
namespace {

using namespace vor_spti;

constexpr uint32_t kBlock = 2048;
constexpr uint32_t kMaxTransfer = 65536;  // the adapter's
// 65536 / 2048 = 32 blocks in the largest command.
constexpr uint32_t kBlocksPerWrite = kMaxTransfer / kBlock;

std::vector<uint8_t> be32Bytes(uint32_t v) {
  return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// The address is signed because a session-at-once CD starts before block 0. The cast keeps the
// two's complement form, so -150 goes out as FF FF FF 6A. Only the low 16 bits of blocks fit the
// CDB; callers split longer runs first.
std::vector<uint8_t> write10(int64_t lba, uint32_t blocks) {
  const auto a = be32Bytes(static_cast<uint32_t>(lba));
  return {0x2A, 0, a[0], a[1], a[2], a[3], 0, uint8_t(blocks >> 8), uint8_t(blocks), 0};
}

// READ(10) has its address and length in the same bytes as WRITE(10), so replacing the opcode is
// enough.
std::vector<uint8_t> read10(int64_t lba, uint32_t blocks) {
  auto cdb = write10(lba, blocks);
  cdb[0] = 0x28;
  return cdb;
}

// Repeatable test data: the same seed gives the same bytes, and different seeds keep two sessions
// or tracks apart in a comparison. Each byte is the top one of a linear congruential generator's
// 32-bit state, since the low bits of such a generator repeat after short periods.
std::vector<uint8_t> pattern(uint32_t blocks, uint32_t seed) {
  std::vector<uint8_t> data(size_t(blocks) * kBlock);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return data;
}

// The helpers address adapter 0 and take the target as a parameter. Several tests load a scenario
// of their own first, which replaces the one in use.
class Recording : public VirtualDriveFixture {
 protected:
  // Writes as the library's writer does: WRITE(10) without event notification, polled through
  // SRB_Status until it ends.
  CommandOutcome writeAllPolled(uint8_t target, int64_t lba, const std::vector<uint8_t>& data) {
    // The division drops a trailing part of a block. Data shorter than one block sends no command,
    // and the default CommandOutcome comes back.
    const uint32_t blocks = static_cast<uint32_t>(data.size() / kBlock);
    CommandOutcome last;
    for (uint32_t done = 0; done < blocks;) {
      const uint32_t n = std::min(kBlocksPerWrite, blocks - done);
      SrbExecScsiCmd srb;
      AspiClient::prepare(&srb, 0, target, write10(lba + done, n), Dir::Out,
                          const_cast<uint8_t*>(data.data()) + size_t(done) * kBlock, n * kBlock);
      // The block lives on this stack frame, so the loop has to see the status leave Pending
      // before srb goes out of scope. The acquire load keeps the reads in outcomeOf from moving
      // ahead of that last look at the status.
      aspi.send(&srb);
      while (__atomic_load_n(&srb.header.SRB_Status, __ATOMIC_ACQUIRE) == aspi_status::Pending) Sleep(0);
      last = AspiClient::outcomeOf(srb);
      if (!last.good()) return last;
      done += n;
    }
    return last;
  }
  // Writes data from lba in 64 kB commands; returns the outcome of the first failing one.
  CommandOutcome writeAll(uint8_t target, int64_t lba, const std::vector<uint8_t>& data, uint32_t blockBytes = kBlock) {
    const uint32_t blocks = static_cast<uint32_t>(data.size() / blockBytes);
    CommandOutcome last;
    // Larger host blocks mean fewer per command, since the byte limit stays: 65536 / 2352 gives 27
    // and 65536 / 2448 gives 26, while 2048-byte blocks reach 32.
    const uint32_t perWrite = std::min(kBlocksPerWrite, kMaxTransfer / blockBytes);
    for (uint32_t done = 0; done < blocks;) {
      const uint32_t n = std::min(perWrite, blocks - done);
      last = aspi.exec(0, target, write10(lba + done, n), Dir::Out, const_cast<uint8_t*>(data.data()) + size_t(done) * blockBytes,
                       n * blockBytes);
      // Stops at once, so the sense returned belongs to the failing command and the blocks of the
      // commands before it stay on the medium.
      if (!last.good()) return last;
      done += n;
    }
    return last;
  }
  // Reads in commands of up to 32 blocks. A failed read records a test failure and returns an
  // empty vector, so a caller's comparison with non-empty data fails too instead of matching a
  // partly filled buffer.
  std::vector<uint8_t> readAll(uint8_t target, int64_t lba, uint32_t blocks) {
    std::vector<uint8_t> out(size_t(blocks) * kBlock);
    for (uint32_t done = 0; done < blocks;) {
      const uint32_t n = std::min(kBlocksPerWrite, blocks - done);
      const CommandOutcome o = aspi.exec(0, target, read10(lba + done, n), Dir::In, out.data() + size_t(done) * kBlock, n * kBlock);
      EXPECT_TRUE(o.good()) << "READ(10) at " << lba + done << ": " << int(o.key) << "/" << std::hex << int(o.asc);
      if (!o.good()) return {};
      done += n;
    }
    return out;
  }
  // The length here has to agree with the allocation length the caller wrote into the CDB. When
  // the command fails the failure is recorded and a buffer of full size still comes back, so
  // callers can index it without a check of their own.
  std::vector<uint8_t> info(uint8_t target, const std::vector<uint8_t>& cdb, uint32_t length) {
    std::vector<uint8_t> buf(length);
    EXPECT_TRUE(aspi.exec(0, target, cdb, Dir::In, buf.data(), length).good()) << std::hex << int(cdb[0]);
    return buf;
  }
  std::vector<uint8_t> discInformation(uint8_t target) { return info(target, {0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0}, 34); }
  // Track 0xFF asks for the open track. In the reply the tests use byte 2 for the track number,
  // byte 7 bit 0 for a valid next writable address, and big-endian fields at 8 (start), 12 (next
  // writable address) and 24 (size).
  std::vector<uint8_t> trackInformation(uint8_t target, uint8_t track) {
    return info(target, {0x52, 0x01, 0, 0, 0, track, 0, 0, 40, 0}, 40);
  }
};

// The full course of an incremental DVD-R: reserve a track of the image's size, write it, flush,
// close the track, then close the session. The steps build on each other, so each is an ASSERT.
// The same checks then run on the live disc and on the one loaded from a saved scenario.
TEST_F(Recording, IsoImageWrittenToBlankDvdRReadsBackIdentically) {
  if (std::string(VOR_SPTI_TEST_ISO).empty()) GTEST_SKIP() << "genisoimage was not found when the build was configured";
  const auto iso = ScenarioFolder::readBytes(std::string("Z:") + VOR_SPTI_TEST_ISO);
  // At least 1024 blocks, so the polled writer needs 32 commands or more.
  ASSERT_GE(iso.size(), 2u * 1024 * 1024);
  ASSERT_EQ(iso.size() % kBlock, 0u);
  const uint32_t blocks = static_cast<uint32_t>(iso.size() / kBlock);

  const auto size = be32Bytes(blocks);
  ASSERT_TRUE(aspi.exec({0x53, 0, 0, 0, 0, size[0], size[1], size[2], size[3], 0}).good());
  const auto reserved = trackInformation(0, 1);
  EXPECT_EQ(reserved[6] & 0x80, 0x80);  // reserved track
  EXPECT_EQ(be32(reserved.data() + 24), blocks);
  ASSERT_TRUE(writeAllPolled(0, 0, iso).good());
  // The second flush finds nothing left to write and has to succeed all the same.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(aspi.exec({0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good());
  // CLOSE TRACK/SESSION with function 1 closes track 1; function 2 in the next command closes the
  // session around it.
  ASSERT_TRUE(aspi.exec({0x5B, 0, 1, 0, 0, 1, 0, 0, 0, 0}).good());
  ASSERT_TRUE(aspi.exec({0x5B, 0, 2, 0, 0, 0, 0, 0, 0, 0}).good());

  EXPECT_TRUE(readAll(0, 0, blocks) == iso);
  auto checkComplete = [&] {
    const auto di = discInformation(0);
    EXPECT_EQ(di[2] & 0x03, 2) << "disc status";
    EXPECT_EQ((di[2] >> 2) & 0x03, 3) << "last session state";
    const auto ti = trackInformation(0, 1);
    EXPECT_EQ(be32(ti.data() + 24), blocks);
    EXPECT_EQ(ti[7] & 0x01, 0);  // no next writable address on a closed track
    const auto cap = info(0, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8);
    // READ CAPACITY reports the address of the last block, not the number of blocks, hence one
    // less.
    EXPECT_EQ(be32(cap.data()), blocks - 1);
  };
  checkComplete();
  const CommandOutcome more = aspi.exec(0, 0, write10(blocks, 1), Dir::Out, const_cast<uint8_t*>(iso.data()), kBlock);
  EXPECT_EQ(more.key, 5) << "a complete disc takes no more data";

  // A second run reads the disc saved by the first.
  const std::string saved = folder.file("written.ini");
  ASSERT_TRUE(aspi.saveScenario(saved));
  ASSERT_TRUE(aspi.loadScenario(saved)) << aspi.lastError();
  checkComplete();
  EXPECT_TRUE(readAll(0, 0, blocks) == iso);
}

// The fault lets four WRITE(10) commands pass and fails the fifth. Six commands of 32 blocks are
// tried, so 4 * 32 = 128 blocks are kept, and the next writable address, the readable range and
// the point where writing resumes all have to agree on 128.
TEST_F(Recording, InjectedWriteErrorKeepsWhatWasWrittenBefore) {
  FaultSpec fault;
  fault.opcode = 0x2A;
  fault.skip = 4;
  fault.kind = FaultKind::Sense;
  fault.key = 3;
  fault.asc = 0x0C;
  fault.ascq = 0x00;
  ASSERT_TRUE(aspi.injectFault(0, 0, fault));
  const auto data = pattern(6 * kBlocksPerWrite, 7);
  const CommandOutcome o = writeAll(0, 0, data);
  EXPECT_EQ(o.aspiStatus, aspi_status::Error);
  EXPECT_EQ(o.key, 3);
  EXPECT_EQ(o.asc, 0x0C);
  EXPECT_EQ(o.ascq, 0x00);
  EXPECT_EQ(o.hostError, 0u);
  const uint32_t kept = 4 * kBlocksPerWrite;
  const auto ti = trackInformation(0, 0xFF);
  EXPECT_EQ(be32(ti.data() + 12), kept) << "next writable address";
  EXPECT_TRUE(readAll(0, 0, kept) == std::vector<uint8_t>(data.begin(), data.begin() + size_t(kept) * kBlock));
  // The first block of the failed command must not be readable, or the drive would have kept data
  // it reported as lost.
  std::vector<uint8_t> beyond(kBlock);
  EXPECT_FALSE(aspi.exec(read10(kept, 1), Dir::In, beyond.data(), kBlock).good());
  // The fault was used up: writing goes on at the next writable address.
  EXPECT_TRUE(writeAll(0, kept, std::vector<uint8_t>(data.begin() + size_t(kept) * kBlock, data.end())).good());
}

TEST_F(Recording, WriteErrorInTheMiddleOfACommandKeepsTheBlocksBeforeIt) {
  FaultSpec fault;
  fault.opcode = 0x2A;
  fault.kind = FaultKind::WriteErrorMidTrack;
  // Block 40 lies inside the second command, which covers 32 to 63. Blocks 32 to 39 are therefore
  // kept although their command fails, and the next writable address becomes 40 instead of falling
  // back to 32.
  fault.lbaFirst = 40;
  ASSERT_TRUE(aspi.injectFault(0, 0, fault));
  const auto data = pattern(64, 3);
  ASSERT_TRUE(writeAll(0, 0, std::vector<uint8_t>(data.begin(), data.begin() + 32 * kBlock)).good());
  const CommandOutcome o = aspi.exec(write10(32, 32), Dir::Out, const_cast<uint8_t*>(data.data()) + 32 * kBlock, 32 * kBlock);
  EXPECT_EQ(o.key, 3);
  EXPECT_EQ(o.asc, 0x0C);
  const auto ti = trackInformation(0, 0xFF);
  EXPECT_EQ(be32(ti.data() + 12), 40u);
  EXPECT_TRUE(readAll(0, 0, 40) == std::vector<uint8_t>(data.begin(), data.begin() + 40 * kBlock));
}

// Each case breaks one rule only. The first has a full buffer but starts at 16 while the blank
// disc expects 0; the second has the right address but 2048 bytes for two blocks. The sense code
// tells which rule refused it.
TEST_F(Recording, WritesOutsideTheNextWritableAddressAreRefused) {
  const auto data = pattern(2, 1);
  struct Case {
    const char* what;
    int64_t lba;
    uint32_t length;
    uint8_t asc;
  };
  const Case cases[] = {{"ahead of the NWA", 16, 2 * kBlock, 0x21}, {"data shorter than the blocks", 0, kBlock, 0x24}};
  for (const Case& c : cases) {
    const CommandOutcome o = aspi.exec(write10(c.lba, 2), Dir::Out, const_cast<uint8_t*>(data.data()), c.length);
    EXPECT_EQ(o.key, 5) << c.what;
    EXPECT_EQ(o.asc, c.asc) << c.what;
  }
  // A WRITE(12) announcing 2^32-1 blocks is refused at once for its short buffer.
  const CommandOutcome huge = aspi.exec({0xAA, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, Dir::Out,
                                        const_cast<uint8_t*>(data.data()), 2 * kBlock);
  EXPECT_EQ(huge.key, 5);
  EXPECT_EQ(huge.asc, 0x24);
  EXPECT_EQ(discInformation(0)[2] & 0x03, 0) << "still blank";
}

// The error detection code of a CD sector, computed bit by bit as a CRC that shifts right, starts
// at 0 and has no final inversion. For a mode 1 sector it covers the first 2064 bytes: 12 of sync,
// 4 of header and 2048 of user data.
uint32_t referenceEdc(const uint8_t* p, int n) {
  uint32_t crc = 0;
  for (int i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ ((crc & 1) ? 0xD8018001u : 0);
  }
  return crc;
}

// Two decimal digits in one byte, as sector headers store them: 60 becomes 0x60. Holds for 0 to
// 99.
uint8_t bcd(int v) { return uint8_t((v / 10) << 4 | (v % 10)); }

TEST_F(Recording, SessionAtOnceCdRReadsBackAsRawSectors) {
  constexpr uint8_t kTarget = 1;
  constexpr uint32_t kTrackBlocks = 100;
  // Cue sheet times count from 00:00:00, which is block -150, so the 150 pregap blocks are
  // included. 250 frames are 3 seconds and 25 frames, and the lead-out goes into the sheet as
  // 00:03:25.
  const uint32_t leadOut = kTrackBlocks + 150;
  const std::vector<uint8_t> cue = {
      0x41, 0x00, 0x00, 0x14, 0, 0, 0, 0,              // lead-in
      0x41, 0x01, 0x00, 0x10, 0, 0, 0, 0,              // track 1 pregap at 00:00:00
      0x41, 0x01, 0x01, 0x10, 0, 0, 2, 0,              // track 1 at 00:02:00
      0x41, 0xAA, 0x01, 0x14, 0, uint8_t(leadOut / 75 / 60), uint8_t(leadOut / 75 % 60), uint8_t(leadOut % 75)};
  // The sheet has to be accepted before the first write: it fixes where the session starts and
  // ends. Its 32 bytes fit the single length byte filled in here.
  ASSERT_TRUE(aspi.exec(0, kTarget, {0x5D, 0, 0, 0, 0, 0, 0, 0, uint8_t(cue.size()), 0}, Dir::Out,
                        const_cast<uint8_t*>(cue.data()), static_cast<uint32_t>(cue.size()))
                  .good());
  const auto pregap = std::vector<uint8_t>(150 * kBlock, 0);
  const auto track = pattern(kTrackBlocks, 11);
  EXPECT_EQ(aspi.exec(0, kTarget, write10(0, 1), Dir::Out, const_cast<uint8_t*>(track.data()), kBlock).asc, 0x21)
      << "session-at-once starts at -150";
  const uint8_t minus150[] = {0xFF, 0xFF, 0xFF, 0x6A};
  // The start is the correct one, so the refusal must come from the count. An end computed in 32
  // bits would wrap: -150 plus 2^32-1 gives -151, which would look as if it lay before the
  // lead-out.
  const CommandOutcome huge = aspi.exec(0, kTarget, {0xAA, 0, minus150[0], minus150[1], minus150[2], minus150[3], 0xFF, 0xFF,
                                                     0xFF, 0xFF, 0, 0},
                                        Dir::Out, const_cast<uint8_t*>(pregap.data()), kBlock);
  EXPECT_EQ(huge.key, 5) << "blocks past the lead-out";
  // The pregap goes out first, as its index has data form 0x10 and the host supplies the blocks.
  // The track follows at 0, and the flush alone ends the session; no CLOSE SESSION is sent.
  ASSERT_TRUE(writeAll(kTarget, -150, pregap).good());
  ASSERT_TRUE(writeAll(kTarget, 0, track).good());
  ASSERT_TRUE(aspi.exec(0, kTarget, {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::None, nullptr, 0).good());
  EXPECT_EQ(discInformation(kTarget)[2] & 0x03, 2);

  std::vector<uint8_t> toc(12);
  ASSERT_TRUE(aspi.exec(0, kTarget, {0x43, 0, 0, 0, 0, 0, 1, 0, 12, 0}, Dir::In, toc.data(), 12).good());
  // The length field counts the whole table, not the 12 bytes asked for: two more header bytes and
  // two descriptors of 8, for track 1 and the lead-out, make 18.
  EXPECT_EQ(be16(toc.data()), 2 + 8 * 2);
  EXPECT_EQ(toc[5], 0x14);
  EXPECT_EQ(be32(toc.data() + 8), 0u);

  // Full TOC: A0, A1, A2 and the track's point, the lead-out at the cue sheet's address.
  std::vector<uint8_t> full(4 + 11 * 4);
  ASSERT_TRUE(aspi.exec(0, kTarget, {0x43, 0x02, 2, 0, 0, 0, 1, 0, uint8_t(full.size()), 0}, Dir::In, full.data(),
                        static_cast<uint32_t>(full.size()))
                  .good());
  ASSERT_EQ(be16(full.data()), 2 + 11 * 4);
  std::vector<uint8_t> points;
  // After the 4-byte header each descriptor takes 11 bytes, and its byte 3 is the point.
  for (int i = 0; i < 4; ++i) points.push_back(full[4 + 11 * i + 3]);
  EXPECT_EQ(points, (std::vector<uint8_t>{0xA0, 0xA1, 0xA2, 0x01}));
  const uint8_t* a2 = full.data() + 4 + 11 * 2;
  // The lead-out address in the A2 descriptor is in binary minutes, seconds and frames, not BCD:
  // 0, 3 and 25 give 3 * 75 + 25 = 250.
  EXPECT_EQ((a2[8] * 60 + a2[9]) * 75 + a2[10], int(leadOut));

  constexpr uint32_t kFirst = 60, kCount = 3;
  std::vector<uint8_t> raw(kCount * 2352);
  // READ CD for mode 1 sectors with every main channel field selected (0xF8), so each sector comes
  // back as 2352 bytes with sync, header and error correction rebuilt around the 2048 bytes that
  // were written.
  ASSERT_TRUE(aspi.exec(0, kTarget, {0xBE, 0x08, 0, 0, 0, kFirst, 0, 0, kCount, 0xF8, 0, 0}, Dir::In, raw.data(),
                        static_cast<uint32_t>(raw.size()))
                  .good());
  for (uint32_t i = 0; i < kCount; ++i) {
    const uint8_t* s = raw.data() + i * 2352;
    const uint32_t lba = kFirst + i;
    const uint8_t sync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(std::memcmp(s, sync, 12), 0);
    // Header addresses count from the start of the pregap: block 60 is frame 210, written as
    // 00:02:60 in BCD.
    const uint32_t a = lba + 150;
    EXPECT_EQ(s[12], bcd(a / 75 / 60));
    EXPECT_EQ(s[13], bcd(a / 75 % 60));
    EXPECT_EQ(s[14], bcd(a % 75));
    EXPECT_EQ(s[15], 1);
    EXPECT_EQ(std::memcmp(s + 16, track.data() + size_t(lba) * kBlock, kBlock), 0);
    // The code follows the user data at 12 + 4 + 2048 = 2064, least significant byte first.
    const uint32_t edc = uint32_t(s[2064]) | uint32_t(s[2065]) << 8 | uint32_t(s[2066]) << 16 | uint32_t(s[2067]) << 24;
    EXPECT_EQ(edc, referenceEdc(s, 2064)) << "sector " << lba;
  }

  struct Selection {
    uint8_t flags;
    uint32_t bytes;
    // Where the user data begins in the reply: at 0 unless sync and header come before it, which
    // puts it at 16.
    uint32_t userAt;
  };
  // 0x10 selects user data alone. 0x50 adds the sub-header, which a mode 1 sector lacks, so the
  // size stays 2048. 0x58 adds the 288 bytes behind the user data, giving 2336, and 0xF8 the whole
  // sector.
  for (const Selection& sel : {Selection{0x10, 2048, 0}, Selection{0x50, 2048, 0}, Selection{0x58, 2336, 0},
                               Selection{0xF8, 2352, 16}}) {
    // The filler shows where the drive stopped writing. The 96 spare bytes keep one[sel.bytes]
    // inside the buffer even for the full 2352 bytes.
    std::vector<uint8_t> one(2352 + 96, 0xEE);
    ASSERT_TRUE(aspi.exec(0, kTarget, {0xBE, 0x00, 0, 0, 0, 5, 0, 0, 1, sel.flags, 0, 0}, Dir::In, one.data(),
                          static_cast<uint32_t>(one.size()))
                    .good());
    EXPECT_EQ(std::memcmp(one.data() + sel.userAt, track.data() + 5 * kBlock, kBlock), 0) << std::hex << int(sel.flags);
    EXPECT_EQ(one[sel.bytes], 0xEE) << "nothing beyond the selected fields";
  }
  // Asks for an audio sector (expected type 1) on a data track, which is refused with 64/00,
  // illegal mode for this track.
  const CommandOutcome audio = aspi.exec(0, kTarget, {0xBE, 0x04, 0, 0, 0, 5, 0, 0, 1, 0x10, 0, 0}, Dir::In, raw.data(), 2352);
  EXPECT_EQ(audio.key, 5);
  EXPECT_EQ(audio.asc, 0x64);
  EXPECT_EQ(audio.ascq, 0x00);
}

// Track at once, a CD track ends with the flush of its data, as a drive closes it: the next
// WRITE begins a new track under the write parameters that stand then, audio behind data. A
// flush with nothing written leaves the open track as it is.
TEST_F(Recording, ATrackAtOnceCdTrackEndsWithTheFlushOfItsData) {
  constexpr uint8_t kCdR = 1;
  // MODE SELECT (10) of page 05: write type, track mode (4: data) and data block type.
  auto page05 = [&](uint8_t writeType, uint8_t trackMode, uint8_t blockType) {
    // An 8-byte mode parameter header without block descriptors, then the page: 2 bytes of code
    // and length and 0x32 = 50 bytes of content.
    std::vector<uint8_t> list(8 + 52, 0);
    list[8] = 0x05;
    list[9] = 0x32;
    list[10] = writeType;
    list[11] = trackMode;
    list[12] = blockType;
    return aspi.exec(0, kCdR, {0x55, 0x10, 0, 0, 0, 0, 0, 0, uint8_t(list.size()), 0}, Dir::Out, list.data(),
                     static_cast<uint32_t>(list.size()));
  };
  const auto flush = [&] { return aspi.exec(0, kCdR, {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::None, nullptr, 0); };
  // Write type 1 is track at once, and block type 8 is mode 1 with 2048 bytes from the host.
  ASSERT_TRUE(page05(0x01, 0x04, 8).good());
  ASSERT_TRUE(flush().good());
  EXPECT_EQ(trackInformation(kCdR, 0xFF)[2], 1) << "nothing written: the open track stays";

  const auto data = pattern(10, 3);
  ASSERT_TRUE(writeAll(kCdR, 0, data).good());
  ASSERT_TRUE(flush().good());
  const auto first = trackInformation(kCdR, 1);
  EXPECT_EQ(first[6] & 0x40, 0) << "not blank";
  EXPECT_EQ(first[7] & 0x01, 0) << "closed: no next writable address";
  EXPECT_EQ(be32(first.data() + 24), 10u);
  const auto open = trackInformation(kCdR, 0xFF);
  EXPECT_EQ(open[2], 2);
  // This drive puts the next track right behind the 10 blocks of the first, without a gap, so the
  // audio below is written at 10.
  EXPECT_EQ(be32(open.data() + 12), 10u) << "the next track's first block";

  // The page has to change before the next WRITE, since that command begins track 2. Track mode 0
  // is audio and block type 0 means raw blocks of 2352 bytes, the size passed to writeAll.
  ASSERT_TRUE(page05(0x01, 0x00, 0).good());
  std::vector<uint8_t> audio(5 * 2352);
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = uint8_t(i * 13);
  ASSERT_TRUE(writeAll(kCdR, 10, audio, 2352).good());
  ASSERT_TRUE(flush().good());
  const auto second = trackInformation(kCdR, 2);
  EXPECT_EQ(second[5] & 0x0F, 0x00) << "an audio track";
  EXPECT_EQ(be32(second.data() + 24), 5u);
  EXPECT_EQ(trackInformation(kCdR, 0xFF)[2], 3);
}

// A DVD-R written disc at once gets its lead-out from the flush after the last reserved
// block, since that road has no CLOSE SESSION: the disc is then finalised, or appendable with
// its next session where page 05 asked for one (multi-session 11b). A flush before the
// reserved blocks are all written ends nothing.
TEST_F(Recording, ADiscAtOnceDvdRIsClosedByTheFlushAfterItsReservedBlocks) {
  constexpr uint8_t kDvdR = 0;
  constexpr uint32_t kBlocks = 40;
  struct Case {
    const char* what;
    uint8_t multiSession;  // page 05 byte 3 bits 7-6
    uint8_t discStatus;    // READ DISC INFORMATION byte 2 bits 1-0 after the run
    uint8_t lastSession;   // bits 3-2: 3 complete, 0 the empty next session
  };
  const Case cases[] = {
      {"finalised", 0, 2, 3},
      {"left open for a next session", 3, 1, 0},
  };
  const auto flush = [&] { return aspi.exec(0, kDvdR, {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::None, nullptr, 0); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a blank disc, because the case before it leaves one that is finalised or
    // holds a session.
    load(kTwoWriters);
    std::vector<uint8_t> list(8 + 52, 0);
    list[8] = 0x05;
    list[9] = 0x32;
    list[10] = 0x02;  // session (disc) at once
    // Multi-session goes to the two top bits, above track mode 5 (data, recorded incrementally): 0
    // gives 0x05 and 3 gives 0xC5.
    list[11] = static_cast<uint8_t>(c.multiSession << 6 | 0x05);
    list[12] = 8;
    ASSERT_TRUE(aspi.exec(0, kDvdR, {0x55, 0x10, 0, 0, 0, 0, 0, 0, uint8_t(list.size()), 0}, Dir::Out, list.data(),
                          static_cast<uint32_t>(list.size()))
                    .good());
    const auto size = be32Bytes(kBlocks);
    ASSERT_TRUE(aspi.exec({0x53, 0, 0, 0, 0, size[0], size[1], size[2], size[3], 0}).good());
    const auto data = pattern(kBlocks, 11);
    // Only 30 of the 40 reserved blocks, so that the next flush meets a track that is not yet
    // full.
    ASSERT_TRUE(writeAll(kDvdR, 0, std::vector<uint8_t>(data.begin(), data.begin() + 30 * kBlock)).good());
    ASSERT_TRUE(flush().good());
    EXPECT_EQ(discInformation(kDvdR)[2] & 0x03, 1) << "a reserved track not yet full keeps the session open";
    // The last ten blocks start where the early flush left off. With them the reservation is full,
    // and the same flush command now closes the session.
    ASSERT_TRUE(writeAll(kDvdR, 30, std::vector<uint8_t>(data.begin() + 30 * kBlock, data.end())).good());
    ASSERT_TRUE(flush().good());
    const auto di = discInformation(kDvdR);
    EXPECT_EQ(di[2] & 0x03, c.discStatus) << "disc status";
    EXPECT_EQ((di[2] >> 2) & 0x03, c.lastSession) << "the last session's state";
    EXPECT_TRUE(readAll(kDvdR, 0, kBlocks) == data);
    // This outcome is judged only for the finalised disc. For the open one the test looks at the
    // next writable address instead, which has to lie beyond block 40.
    const CommandOutcome more = aspi.exec(0, kDvdR, write10(kBlocks, 1), Dir::Out, const_cast<uint8_t*>(data.data()), kBlock);
    if (c.discStatus == 2) {
      EXPECT_EQ(more.key, 5) << "a finalised disc takes no more data";
    } else {
      const auto next = trackInformation(kDvdR, 0xFF);
      EXPECT_EQ(next[7] & 0x01, 1) << "the next session's track has a next writable address";
      EXPECT_GT(be32(next.data() + 12), kBlocks);
    }
    // One more flush must not close or open another session: it succeeds and the disc status stays
    // as it was.
    EXPECT_TRUE(flush().good()) << "a flush after the close changes nothing";
    EXPECT_EQ(discInformation(kDvdR)[2] & 0x03, c.discStatus);
  }
}

TEST_F(Recording, RawSectorsWithSubChannelKeepTheirMainData) {
  constexpr uint8_t kTarget = 1;
  constexpr uint32_t kTrackBlocks = 20;
  constexpr uint32_t kHostBytes = 2352 + 96;
  // 170 frames from 00:00:00 are 00:02:20. The sheet leaves the minutes at 0, which holds as long
  // as the lead-out lies below 60 seconds.
  const uint32_t leadOut = kTrackBlocks + 150;
  const std::vector<uint8_t> cue = {
      0x41, 0x00, 0x00, 0x14, 0, 0, 0, 0,  0x41, 0x01, 0x00, 0x1D, 0, 0, 0, 0,
      0x41, 0x01, 0x01, 0x1D, 0, 0, 2, 0,  0x41, 0xAA, 0x01, 0x14, 0, 0, uint8_t(leadOut / 75), uint8_t(leadOut % 75)};
  ASSERT_TRUE(aspi.exec(0, kTarget, {0x5D, 0, 0, 0, 0, 0, 0, 0, uint8_t(cue.size()), 0}, Dir::Out,
                        const_cast<uint8_t*>(cue.data()), static_cast<uint32_t>(cue.size()))
                  .good());
  // Host blocks: a raw sector whose user data is a pattern, then 96 bytes of sub-channel.
  const auto user = pattern(150 + kTrackBlocks, 5);
  // Everything but the user data is filler, sync and header included, so the read below passes
  // only if the drive takes the 2048 bytes at offset 16 of each 2448-byte host block.
  std::vector<uint8_t> host(size_t(150 + kTrackBlocks) * kHostBytes, 0xA5);
  for (uint32_t i = 0; i < 150 + kTrackBlocks; ++i)
    std::memcpy(host.data() + size_t(i) * kHostBytes + 16, user.data() + size_t(i) * kBlock, kBlock);
  // At 26 blocks per command the 170 blocks need seven commands. The sixth covers -20 to 5 and so
  // runs from the pregap into the track within one transfer.
  ASSERT_TRUE(writeAll(kTarget, -150, host, kHostBytes).good());
  ASSERT_TRUE(aspi.exec(0, kTarget, {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::None, nullptr, 0).good());
  EXPECT_TRUE(readAll(kTarget, 0, kTrackBlocks) ==
              std::vector<uint8_t>(user.begin() + 150 * kBlock, user.end()));
}

TEST_F(Recording, StatusPollingWhileWritingDisturbsNeitherSide) {
  const auto data = pattern(512, 21);
  // Shared by the two threads, hence atomic. The poller only counts bad answers, and the test's
  // own thread judges the counts after the join.
  std::atomic<bool> writing{true};
  std::atomic<int> polls{0}, badPolls{0};
  std::thread status([&] {
    AspiClient poller;
    while (writing) {
      std::vector<uint8_t> di(34);
      const bool ready = poller.exec({0x00, 0, 0, 0, 0, 0}).good();
      const bool info = poller.exec({0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0}, Dir::In, di.data(), 34).good();
      // The length field of the disc information leaves out its own two bytes, so a full 34-byte
      // reply says 32. Another value would mean a reply spoiled by the write running beside it.
      if (!ready || !info || be16(di.data()) != 32) ++badPolls;
      ++polls;
    }
  });
  const CommandOutcome o = writeAllPolled(0, 0, data);
  // The thread has to be stopped and joined before the ASSERT below: an early return with a
  // joinable std::thread would end the whole test program.
  writing = false;
  status.join();
  ASSERT_TRUE(o.good());
  EXPECT_GT(polls.load(), 0);
  EXPECT_EQ(badPolls.load(), 0);
  EXPECT_TRUE(readAll(0, 0, 512) == data);
}

TEST_F(Recording, BlankResetsARewritableDisc) {
  load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n"
       "[Adapter0.Target0]\nMedium=DVD-RW\nImage=rw.img\nImmediatePolls=0\n");
  ASSERT_TRUE(writeAll(0, 0, pattern(8, 2)).good());
  ASSERT_TRUE(aspi.exec({0x5B, 0, 2, 0, 0, 0, 0, 0, 0, 0}).good());
  EXPECT_EQ(discInformation(0)[2] & 0x03, 2);
  // Blanking type 1 is the minimal one. The drive nevertheless empties the image file, which the
  // last check sees as 0 bytes, and writing starts at 0 again.
  ASSERT_TRUE(aspi.exec({0xA1, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good());
  const auto di = discInformation(0);
  EXPECT_EQ(di[2] & 0x03, 0);
  EXPECT_EQ(di[2] & 0x10, 0x10) << "erasable";
  EXPECT_EQ(be32(trackInformation(0, 0xFF).data() + 12), 0u);
  EXPECT_EQ(ScenarioFolder::readBytes(folder.file("rw.img")).size(), 0u);
}

TEST_F(Recording, FormatUnitTakesTheMediumsOwnFormatTypes) {
  load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n"
       "[Adapter0.Target0]\nMedium=DVD-RW\nImage=rw.img\nImmediatePolls=0\n");
  auto formatWith = [&](uint8_t type) {
    // A FORMAT UNIT parameter list: a 4-byte header giving a descriptor length of 8, then one
    // descriptor with a block count of 0. The format type sits in the upper six bits of byte 8,
    // hence the shift: 0x15 is sent as 0x54.
    std::vector<uint8_t> params = {0, 0x80, 0, 8, 0, 0, 0, 0, uint8_t(type << 2), 0, 0, 16};
    return aspi.exec({0x04, 0x11, 0, 0, 0, 0}, Dir::Out, params.data(), static_cast<uint32_t>(params.size()));
  };
  // 0x26 is the DVD+RW format type, so a DVD-RW has to refuse it as an invalid field in the
  // parameter list.
  const CommandOutcome wrong = formatWith(0x26);
  EXPECT_EQ(wrong.key, 5);
  EXPECT_EQ(wrong.asc, 0x26);
  ASSERT_TRUE(formatWith(0x15).good());
  const auto config = info(0, {0x46, 0x02, 0, 0, 0, 0, 0, 0, 8, 0}, 8);
  EXPECT_EQ(be16(config.data() + 6), 0x0013) << "restricted overwrite after a quick format";
  const auto data = pattern(2, 4);
  // Writes at 50 with nothing at 0 to 49, which sequential recording would refuse. The same two
  // blocks then have to survive the format of type 0x13, which grows the session.
  ASSERT_TRUE(writeAll(0, 50, data).good());
  ASSERT_TRUE(formatWith(0x13).good());
  EXPECT_TRUE(readAll(0, 50, 2) == data) << "growing keeps the data";
}

TEST_F(Recording, FormattedOverwriteDiscTakesWritesAnywhere) {
  load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n"
       "[Adapter0.Target0]\nMedium=DVD+RW\nImage=prw.img\nCapacity=4096\nImmediatePolls=0\n");
  // The temporary pattern lives until the end of this full expression, long enough only because
  // exec returns after the command has ended.
  const CommandOutcome unformatted = aspi.exec(write10(0, 1), Dir::Out, pattern(1, 0).data(), kBlock);
  EXPECT_EQ(unformatted.asc, 0x30);
  // Bytes 4 to 7 hold the block count, 0x1000 = 4096, equal to the scenario's capacity. The Immed
  // bit (0x02) is set, yet the writes follow without a poll in between.
  std::vector<uint8_t> params = {0, 0x02, 0, 8, 0, 0, 0x10, 0, 0x26 << 2, 0, 0, 0};
  ASSERT_TRUE(aspi.exec({0x04, 0x11, 0, 0, 0, 0}, Dir::Out, params.data(), static_cast<uint32_t>(params.size())).good());
  const auto data = pattern(4, 9);
  // The higher address is written first and the lower one second, which a medium with a next
  // writable address would refuse.
  ASSERT_TRUE(writeAll(0, 100, data).good());
  ASSERT_TRUE(writeAll(0, 10, data).good());
  EXPECT_TRUE(readAll(0, 100, 4) == data);
  EXPECT_TRUE(readAll(0, 10, 4) == data);
  // The track's size is the formatted size of 4096 blocks, not the extent of the eight blocks
  // written.
  EXPECT_EQ(be32(trackInformation(0, 1).data() + 24), 4096u);
}

TEST_F(Recording, RandomWritableFeatureGivesTheFormattedMediumsLastBlock) {
  struct Case {
    const char* name;
    const char* medium;
    uint32_t formatBlocks;  // a FORMAT UNIT of 0x26 first when not 0
    // The formatted size less one, or 0 while the medium is unformatted. The third case formats
    // 4096 of 8192 blocks and expects 4095, so the answer has to come from the format and not from
    // the capacity.
    uint32_t lastLba;
  };
  const Case cases[] = {
      {"formatted DVD-RAM", "Medium=DVD-RAM\nFormatted=1\nCapacity=2236704\n", 0, 2236703},
      {"unformatted DVD+RW", "Medium=DVD+RW\nCapacity=4096\n", 0, 0},
      {"DVD+RW formatted here", "Medium=DVD+RW\nCapacity=8192\n", 4096, 4095},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(std::string("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nImage=ra.img\n"
                     "ImmediatePolls=0\n") + c.medium);
    if (c.formatBlocks) {
      const auto n = be32Bytes(c.formatBlocks);
      std::vector<uint8_t> params = {0, 0x02, 0, 8, n[0], n[1], n[2], n[3], 0x26 << 2, 0, 0, 0};
      ASSERT_TRUE(aspi.exec({0x04, 0x11, 0, 0, 0, 0}, Dir::Out, params.data(), uint32_t(params.size())).good());
    }
    // GET CONFIGURATION for feature 0x0020 alone: 8 bytes of header and 16 of feature make 24. The
    // feature code is at 8, the last block address at 12 and the block size at 16.
    const auto feature = info(0, {0x46, 0x02, 0x00, 0x20, 0, 0, 0, 0, 24, 0}, 24);
    ASSERT_EQ(be16(feature.data() + 8), 0x0020);
    EXPECT_EQ(be32(feature.data() + 12), c.lastLba);
    EXPECT_EQ(be32(feature.data() + 16), kBlock);
  }
}

TEST_F(Recording, VerifyWithByteCheckComparesTheDataOutWithTheMedium) {
  load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n"
       "[Adapter0.Target0]\nMedium=DVD+RW\nFormatted=1\nImage=v.img\nCapacity=4096\n");
  const auto data = pattern(4, 7);
  ASSERT_TRUE(writeAll(0, 20, data).good());
  // VERIFY(10) of blocks 20 to 23 with the byte check bit (0x02) set, which makes the command
  // carry data out.
  const std::vector<uint8_t> check = {0x2F, 0x02, 0, 0, 0, 20, 0, 0, 4, 0};
  auto changed = data;
  // A single bit in the last of the four blocks, so the comparison has to run to the end to find
  // it and answer MISCOMPARE, 0E/1D/00.
  changed[3 * kBlock + 100] ^= 0x01;
  EXPECT_TRUE(aspi.exec(check, Dir::Out, const_cast<uint8_t*>(data.data()), uint32_t(data.size())).good());
  const CommandOutcome differs = aspi.exec(check, Dir::Out, changed.data(), uint32_t(changed.size()));
  EXPECT_EQ((std::vector<int>{differs.key, differs.asc, differs.ascq}), (std::vector<int>{0x0E, 0x1D, 0x00}));
  // Too little data out for the blocks named.
  EXPECT_EQ(aspi.exec(check, Dir::Out, changed.data(), 3 * kBlock).asc, 0x24);
  // Without byte check the drive only reads the blocks: no data goes out.
  EXPECT_TRUE(aspi.exec({0x2F, 0x00, 0, 0, 0, 20, 0, 0, 4, 0}).good());
}

}  // namespace
}  // namespace vor_spti_test

namespace vor_spti_test {
namespace {

class StoredMedia : public Recording {};

TEST_F(StoredMedia, RawImageTrackIsReadAsStoredAndAsUserData) {
  const std::string bin = ORBX_TESTDATA_DIR "/libcdio/isofs-m1.bin";
  const auto raw = ScenarioFolder::readBytes(bin);
  ASSERT_FALSE(raw.empty()) << "isofs-m1.bin is missing from the shared test data";
  const uint32_t blocks = static_cast<uint32_t>(raw.size() / 2352);
  // BlockSize=2352 tells the drive that the image holds whole sectors. The sector count is taken
  // from the file's size, so the track ends with the image.
  load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=CD-ROM\nImage=" + bin +
       "\nTracks=1\n[Adapter0.Target0.Track1]\nSize=" + std::to_string(blocks) + "\nBlockSize=2352\n");
  std::vector<uint8_t> sector(2352);
  ASSERT_TRUE(aspi.exec({0xBE, 0x08, 0, 0, 0, 16, 0, 0, 1, 0xF8, 0, 0}, Dir::In, sector.data(), 2352).good());
  EXPECT_TRUE(std::equal(sector.begin(), sector.end(), raw.begin() + 16 * 2352));
  std::vector<uint8_t> user(2048);
  ASSERT_TRUE(aspi.exec(read10(16, 1), Dir::In, user.data(), 2048).good());
  // The 2048 user bytes lie behind 12 bytes of sync and 4 of header in the stored sector. Block 16
  // holds the first ISO 9660 volume descriptor, whose identifier CD001 starts at byte 1.
  EXPECT_TRUE(std::equal(user.begin(), user.end(), raw.begin() + 16 * 2352 + 16));
  EXPECT_EQ(std::string(user.begin() + 1, user.begin() + 6), "CD001");
}

TEST_F(StoredMedia, ACdsNextSessionTrackStartsPastTheLeadOutLeadInAndPregap) {
  struct Case {
    const char* tracks;
    // The end of the last session plus its lead-out, the next lead-in of 4500 and a pregap of 150.
    // The first lead-out takes 6750 blocks and a later one 2250: 300 leads to 11700, and 12000 to
    // 18900.
    uint32_t next;
  };
  const Case cases[] = {
      {"Tracks=1\n[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=300\n", 300 + 6750 + 4500 + 150},
      {"Tracks=2\n[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=300\n"
       "[Adapter0.Target0.Track2]\nSession=2\nStart=11700\nSize=300\n",
       12000 + 2250 + 4500 + 150},
  };
  for (const Case& c : cases) {
    load(std::string("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=CD-R\n"
                     "Status=appendable\nImage=ms.img\n") +
         c.tracks);
    const auto open = trackInformation(0, 0xFF);
    EXPECT_EQ(be32(open.data() + 8), c.next) << "track start";
    ASSERT_TRUE(open[7] & 1) << "next writable address valid";
    EXPECT_EQ(be32(open.data() + 12), c.next);
    std::vector<uint8_t> user(2048, 0x5A);
    EXPECT_TRUE(writeAll(0, c.next, user).good()) << "the open track takes its first block";
  }
}

// A disc's bad blocks: any read that covers one fails with MEDIUM ERROR / UNRECOVERED READ
// ERROR, whatever command reads it, and reads beside them are untouched; the blocks stay bad
// in a saved scenario.
TEST_F(StoredMedia, UnreadableBlocksFailEveryReadThatCoversThem) {
  const auto data = pattern(40, 9);
  folder.write("bad.img", std::string(data.begin(), data.end()));
  load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=CD-ROM\nImage=bad.img\n"
       "UnreadableBlocks=10, 20-21\n");
  // Builds READ CD from the address bytes of a READ(10). Only the low byte of the length is set,
  // which is enough for up to 255 blocks, and 0x10 asks for user data so that both commands return
  // the same 2048 bytes.
  auto readCd = [](int64_t lba, uint32_t blocks) {
    auto cdb = read10(lba, blocks);
    return std::vector<uint8_t>{0xBE, 0, cdb[2], cdb[3], cdb[4], cdb[5], 0, 0, uint8_t(blocks), 0x10, 0, 0};
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> cdb;
    uint32_t blocks;
    bool good;
  };
  // Blocks 10, 20 and 21 are bad. The reads end just before a bad block, begin just after one, or
  // overlap a range by one block: 11 to 19 passes, while 18 to 20 and 21 to 23 fail.
  const Case cases[] = {
      {"READ(10) before", read10(0, 10), 10, true},
      {"READ(10) over block 10", read10(5, 8), 8, false},
      {"READ(10) of block 10", read10(10, 1), 1, false},
      {"READ(10) between", read10(11, 9), 9, true},
      {"READ CD over the range's end", readCd(21, 3), 3, false},
      {"READ CD into the range", readCd(18, 3), 3, false},
      {"READ CD after", readCd(22, 18), 18, true},
  };
  auto check = [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      std::vector<uint8_t> out(size_t(c.blocks) * kBlock);
      const CommandOutcome o = aspi.exec(c.cdb, Dir::In, out.data(), static_cast<uint32_t>(out.size()));
      EXPECT_EQ(o.good(), c.good);
      if (!c.good) {
        EXPECT_EQ(o.key, 3);
        EXPECT_EQ(o.asc, 0x11);
        EXPECT_EQ(o.ascq, 0);
        continue;
      }
      // Both commands keep the address in bytes 2 to 5, so one expression serves every case.
      const int64_t lba = be32(c.cdb.data() + 2);
      EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin() + lba * kBlock));
    }
  };
  check();
  const std::string saved = folder.file("bad-saved.ini");
  ASSERT_TRUE(aspi.saveScenario(saved));
  ASSERT_TRUE(aspi.loadScenario(saved)) << aspi.lastError();
  check();

  // A range that runs backwards, text that is no number, and ranges without an end or a start:
  // each has to make the scenario fail to load instead of being skipped.
  for (const char* bad : {"10-9", "x", "5-", "-3"}) {
    SCOPED_TRACE(bad);
    const std::string path = folder.write("refused.ini", std::string("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n"
                                                                     "[Adapter0.Target0]\nMedium=CD-ROM\nImage=bad.img\n"
                                                                     "UnreadableBlocks=") + bad + "\n");
    EXPECT_FALSE(aspi.loadScenario(path));
  }
}

TEST_F(StoredMedia, DvdPlusRSessionsStayAppendableUntilFinalized) {
  load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=DVD+R\nImage=plus.img\n"
       "ImmediatePolls=0\n");
  // Ten blocks end inside the first ECC block; the closure and the next intro follow it.
  const auto first = pattern(10, 1), second = pattern(8, 2);
  ASSERT_TRUE(writeAll(0, 0, first).good());
  ASSERT_TRUE(aspi.exec({0x5B, 0, 1, 0, 0, 1, 0, 0, 0, 0}).good());
  ASSERT_TRUE(aspi.exec({0x5B, 0, 2, 0, 0, 0, 0, 0, 0, 0}).good());
  auto di = discInformation(0);
  EXPECT_EQ(di[2] & 0x03, 1) << "appendable";
  EXPECT_EQ(di[4], 2) << "an empty second session";
  const auto next = trackInformation(0, 0xFF);
  EXPECT_EQ(next[2], 2);
  const uint32_t nwa = be32(next.data() + 12);
  // The 10 blocks are rounded up to a full ECC block of 16, then 1024 blocks of closure and 1024
  // of intro follow, so the second session's track starts at 2064.
  EXPECT_EQ(be32(next.data() + 8), 16u + 1024 + 1024) << "track start";
  EXPECT_EQ(nwa, 16u + 1024 + 1024);
  EXPECT_EQ(writeAll(0, 16, second).asc, 0x21) << "nothing is written between the sessions";
  ASSERT_TRUE(writeAll(0, nwa, second).good());
  // Close function 6 finalises the disc along with its open session. The session count therefore
  // stays at 2, where the earlier function 2 had added an empty next session.
  ASSERT_TRUE(aspi.exec({0x5B, 0, 6, 0, 0, 0, 0, 0, 0, 0}).good());
  di = discInformation(0);
  EXPECT_EQ(di[2] & 0x03, 2);
  EXPECT_EQ(di[4], 2);
  EXPECT_EQ(di[6], 2) << "last track of the last session";
  std::vector<uint8_t> session(12);
  // Format 1 of READ TOC gives the session information: the last session's number in byte 3, its
  // first track in byte 6 and that track's start at 8.
  ASSERT_TRUE(aspi.exec({0x43, 0, 1, 0, 0, 0, 0, 0, 12, 0}, Dir::In, session.data(), 12).good());
  EXPECT_EQ(session[3], 2);
  EXPECT_EQ(session[6], 2);
  EXPECT_EQ(be32(session.data() + 8), nwa);
  EXPECT_TRUE(readAll(0, nwa, 8) == second);
}

TEST_F(StoredMedia, LayerBoundarySentIsReadBack) {
  load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=DVD+R-DL\nImage=dl.img\n");
  // The length field says 10 because it leaves out its own two bytes. The boundary is in bytes 8
  // to 11, so the 8-byte transfer further down ends before it and is refused.
  std::vector<uint8_t> lb = {0, 10, 0, 0, 0, 0, 0, 0, 0x00, 0x1F, 0x00, 0x00};
  ASSERT_TRUE(aspi.exec({0xBF, 0, 0, 0, 0, 0, 0, 0x20, 0, 12, 0, 0}, Dir::Out, lb.data(), 12).good());
  const auto r = info(0, {0xAD, 0, 0, 0, 0, 0, 0, 0x20, 0, 12, 0, 0}, 12);
  EXPECT_EQ(be32(r.data() + 8), 0x1F0000u);
  CommandOutcome shortList = aspi.exec({0xBF, 0, 0, 0, 0, 0, 0, 0x20, 0, 12, 0, 0}, Dir::Out, lb.data(), 8);
  EXPECT_EQ(shortList.key, 5);
}

TEST_F(StoredMedia, NotReadyProgressAndShortTransferFaults) {
  FaultSpec notReady;
  notReady.opcode = 0x00;
  notReady.kind = FaultKind::NotReadyProgress;
  notReady.count = 3;
  notReady.progressStart = 0x1000;
  notReady.progressStep = 0x2000;
  ASSERT_TRUE(aspi.injectFault(0, 0, notReady));
  // Three answers for count = 3, each 0x2000 further than the last from 0x1000. The fourth TEST
  // UNIT READY finds the fault used up and succeeds.
  for (uint16_t expected : {0x1000, 0x3000, 0x5000}) {
    const CommandOutcome o = aspi.exec({0x00, 0, 0, 0, 0, 0});
    EXPECT_EQ(o.key, 2);
    EXPECT_EQ(o.asc, 0x04);
    EXPECT_TRUE(o.sksv);
    EXPECT_EQ(o.progress, expected);
  }
  EXPECT_TRUE(aspi.exec({0x00, 0, 0, 0, 0, 0}).good());

  FaultSpec shortRead;
  shortRead.opcode = 0x12;
  shortRead.kind = FaultKind::ShortTransfer;
  shortRead.transferBytes = 5;
  ASSERT_TRUE(aspi.injectFault(0, 0, shortRead));
  std::vector<uint8_t> inq(36);
  // A short transfer is no error to the host: the command ends good, and the test learns of the 5
  // bytes from the log.
  EXPECT_TRUE(aspi.exec({0x12, 0, 0, 0, 36, 0}, Dir::In, inq.data(), 36).good());
  LogEntry e{};
  // The newest entry belongs to the INQUIRY only as long as no other command is sent before it is
  // read.
  ASSERT_TRUE(aspi.logEntry(aspi.logCount() - 1, &e));
  EXPECT_EQ(e.opcode, 0x12);
  EXPECT_EQ(e.transferred, 5u);
}

}  // namespace
}  // namespace vor_spti_test
