// The translation of execute blocks to system pass-through requests and back; no drive
// answers here, the tests play the system's part.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "platform/vor_spti/PassThroughTranslator.h"
#include "tests/platform/vor_spti/AspiClient.h"

namespace vor_spti_test {
namespace {

using namespace vor_spti;

// Each case sends one READ(10)-shaped block through toPassThrough and checks the whole request.
// The CDB is the same throughout; only direction, buffer, length and timeout differ, so a failing
// label points at one of those four inputs.
TEST(PassThroughTranslator, CarriesCdbDirectionBufferAndTimeout) {
  uint8_t buf[2048];
  struct Case {
    const char* what;
    Dir dir;
    uint8_t* buffer;
    uint32_t length;
    // Timeout in half seconds, the request's own being whole seconds. 0 selects
    // kDefaultTimeoutSeconds; other values are halved and rounded up, so 20 gives 10, 1 gives 1
    // rather than 0, and 1441 gives 721.
    uint32_t halfSeconds;
    UCHAR dataIn;
    // The transfer expected in the request, which can differ from length: 64 bytes announced with
    // a null buffer become 0, an unspecified direction and a null DataBuffer.
    ULONG transfer;
    ULONG timeout;
  };
  const Case cases[] = {
      {"data in", Dir::In, buf, 2048, 0, SCSI_IOCTL_DATA_IN, 2048, PassThroughTranslator::kDefaultTimeoutSeconds},
      {"data out", Dir::Out, buf, 512, 20, SCSI_IOCTL_DATA_OUT, 512, 10},
      {"no data", Dir::None, nullptr, 0, 1, SCSI_IOCTL_DATA_UNSPECIFIED, 0, 1},
      {"direction without a buffer", Dir::In, nullptr, 64, 1441, SCSI_IOCTL_DATA_UNSPECIFIED, 0, 721},
  };
  for (const Case& c : cases) {
    SrbExecScsiCmd srb;
    AspiClient::prepare(&srb, 0, 3, {0x28, 0, 0, 0, 0x10, 0, 0, 0, 1, 0}, c.dir, c.buffer, c.length);
    srb.SRB_Lun = 0;
    PassThroughRequest p;
    ASSERT_TRUE(PassThroughTranslator::toPassThrough(srb, c.halfSeconds, &p)) << c.what;
    EXPECT_EQ(p.sptd.Length, sizeof(SCSI_PASS_THROUGH_DIRECT)) << c.what;
    EXPECT_EQ(p.sptd.TargetId, 3) << c.what;
    EXPECT_EQ(p.sptd.CdbLength, 10) << c.what;
    EXPECT_EQ(std::memcmp(p.sptd.Cdb, srb.CDBByte, 10), 0) << c.what;
    EXPECT_EQ(p.sptd.DataIn, c.dataIn) << c.what;
    EXPECT_EQ(p.sptd.DataTransferLength, c.transfer) << c.what;
    EXPECT_EQ(p.sptd.DataBuffer, c.transfer ? c.buffer : nullptr) << c.what;
    EXPECT_EQ(p.sptd.TimeOutValue, c.timeout) << c.what;
    EXPECT_EQ(p.sptd.SenseInfoLength, kSrbSenseBytes) << c.what;
    // The system writes sense data at this offset from the start of the request, so it has to
    // follow the layout of PassThroughRequest.
    EXPECT_EQ(p.sptd.SenseInfoOffset, offsetof(PassThroughRequest, sense)) << c.what;
  }
}

TEST(PassThroughTranslator, RefusesBlocksItCannotCarry) {
  SrbExecScsiCmd srb;
  PassThroughRequest p;
  AspiClient::prepare(&srb, 0, 0, {0x00}, Dir::None, nullptr, 0);
  srb.SRB_CDBLen = 0;
  EXPECT_FALSE(PassThroughTranslator::toPassThrough(srb, 0, &p));
  // One more than the 16 bytes the Cdb array of SCSI_PASS_THROUGH_DIRECT holds.
  srb.SRB_CDBLen = 17;
  EXPECT_FALSE(PassThroughTranslator::toPassThrough(srb, 0, &p));
  // A valid length again, so that the contradictory direction flags are the only ground left for
  // refusal.
  srb.SRB_CDBLen = 6;
  srb.header.SRB_Flags = aspi_flags::DataIn | aspi_flags::DataOut;
  EXPECT_FALSE(PassThroughTranslator::toPassThrough(srb, 0, &p));
}

TEST(PassThroughTranslator, BringsBackStatusSenseAndSystemErrors) {
  struct Case {
    const char* what;
    bool ioctlOk;
    DWORD error;
    UCHAR scsiStatus;
    uint8_t aspi;
    uint8_t targetStatus;
    uint32_t hostError;
    bool sense;
  };
  const Case cases[] = {
      {"good", true, 0, 0x00, aspi_status::Complete, 0x00, 0, false},
      {"check condition", true, 0, 0x02, aspi_status::Error, 0x02, 0, true},
      {"busy target", true, 0, 0x08, aspi_status::Error, 0x08, 0, false},
      {"request never sent", false, ERROR_INVALID_FUNCTION, 0x00, aspi_status::Error, 0x00, ERROR_INVALID_FUNCTION, false},
  };
  for (const Case& c : cases) {
    SrbExecScsiCmd srb;
    AspiClient::prepare(&srb, 0, 0, {0x00, 0, 0, 0, 0, 0}, Dir::None, nullptr, 0);
    // Marks the sense area so that clearing shows: byte 18, just past the 18 bytes of sense, has
    // to turn from 0xCC to 0.
    std::memset(srb.SenseArea, 0xCC, sizeof srb.SenseArea);
    PassThroughRequest p{};
    p.sptd.ScsiStatus = c.scsiStatus;
    // Every case gets this sense, but only the check condition case looks for it in the block.
    p.sptd.SenseInfoLength = 18;
    p.sense[0] = 0x70;
    p.sense[2] = 0x03;
    p.sense[12] = 0x0C;
    EXPECT_EQ(PassThroughTranslator::fromPassThrough(p, c.ioctlOk, c.error, &srb), c.aspi) << c.what;
    EXPECT_EQ(srb.SRB_TargStat, c.targetStatus) << c.what;
    EXPECT_EQ(srb.header.SRB_Hdr_Rsvd, c.hostError) << c.what;
    if (c.sense) {
      EXPECT_EQ(srb.SenseArea[0], 0x70) << c.what;
      EXPECT_EQ(srb.SenseArea[2], 0x03) << c.what;
      EXPECT_EQ(srb.SenseArea[12], 0x0C) << c.what;
      EXPECT_EQ(srb.SenseArea[18], 0x00) << "bytes past the drive's sense are cleared";
    }
  }
}

}  // namespace
}  // namespace vor_spti_test
