#include "drives/PhilipsRawRecorder.h"

#include <cstring>

#include "driver/DriveTrace.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"

namespace {

constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint32_t kListBytes = 60;
constexpr std::int64_t kCloseSessionMs = 190000;

} // namespace

PhilipsRawRecorder::PhilipsRawRecorder(ScsiManager* manager) : Dev_ATAPIRecorder(manager), raw_(*this) {}
PhilipsRawRecorder::~PhilipsRawRecorder() = default;

const std::uint32_t* PhilipsRawRecorder::speedsOr(const std::uint32_t* defaults)
{
    const std::uint32_t* listed = ScsiDevice::getWriteSpeeds();
    return listed[0] == 0 ? defaults : listed;
}

std::int32_t PhilipsRawRecorder::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    *out = raw_.savedParameters();
    return 0;
}

std::int32_t PhilipsRawRecorder::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    const char* name = className();
    DriveTrace("%s :: SetConfig: 1\n", name);
    raw_.savedParameters() = *in;
    ataBlockLength_ = in->blockLength;
    DriveTrace("%s :: SetConfig: 2\n", name);
    DriveTrace("%s :: speed: %d\n", name, in->speedCode);
    setSpeed(static_cast<std::uint32_t>(NormalizeSpeedFactor(in->speedCode)));
    RawDaoWriter::buildWriteParametersPage(transferBuffer_, *in);
    DriveTrace("%s :: SetConfig sizeof( atapi_set_mode): %d\n", name, static_cast<int>(kListBytes));
    const std::uint8_t cdb[10] = {0x55, 0x10, 0, 0, 0, 0, 0, 0, kListBytes, 0};
    const std::int32_t status = executeCdb(10, cdb, kListBytes, kOut);
    DriveTrace("%s :: SetConfig ModeSelect retval: %d\n", name, status);
    return status;
}

bool PhilipsRawRecorder::canErase() { return true; }
bool PhilipsRawRecorder::canEraseQuick() { return false; }

bool PhilipsRawRecorder::eraseDisc() { return blankPolled(0, true); }

bool PhilipsRawRecorder::eraseQuick() { return blankPolled(6, false); }

std::int32_t PhilipsRawRecorder::writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t track, std::uint8_t,
                                            std::uint8_t, std::int32_t, std::int32_t, std::uint8_t,
                                            std::uint8_t leaveOpen)
{
    WriteParameters params{};
    const std::int32_t status = getWriteParameters(0, &params);
    if (status != 0)
        return status;
    RawDaoWriter::buildTrackPage(transferBuffer_, params, kind, mode, track, leaveOpen);
    const std::uint8_t cdb[10] = {0x55, 0x10, 0, 0, 0, 0, 0, 0, kListBytes, 0};
    return executeCdb(10, cdb, kListBytes, kOut);
}

std::int32_t PhilipsRawRecorder::writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t,
                                             std::int16_t blockSize)
{
    return raw_.writeBlocks(lba, count, blockSize);
}

bool PhilipsRawRecorder::supportsDao() { return true; }
std::uint32_t PhilipsRawRecorder::getDataBlockSize() { return 2352; }
std::uint32_t PhilipsRawRecorder::getMode2BlockSize() { return 2352; }

bool PhilipsRawRecorder::prepareDao(TrackList* tracks, std::uint32_t multisession)
{
    const RawDaoWriter::Outcome o = raw_.prepare(className(), tracks, multisession);
    if (o == RawDaoWriter::Outcome::WriteFailed) {
        // The track is closed; the text of the failed write is what the caller reads.
        char kept[sizeof errorText_];
        std::memcpy(kept, errorText_, sizeof kept);
        closeTrack(0, 0, 0, 0, 0, 0);
        std::memcpy(errorText_, kept, sizeof kept);
    }
    return o == RawDaoWriter::Outcome::Done;
}

bool PhilipsRawRecorder::endDao(TrackList* tracks) { return raw_.end(tracks); }

std::int32_t PhilipsRawRecorder::fixationAfterClose(std::uint8_t c, std::uint8_t track, bool waitForClose)
{
    DriveTrace("%s :: Fixation(c,c,%d,%d)", className(), static_cast<std::int8_t>(c), track);
    WriteParameters params{};
    const std::int32_t status = getWriteParameters(0, &params);
    if (status != 0)
        return status;
    if (!waitUntilReady(5000))
        return lastStatus_;
    if (params.testWrite)
        return lastStatus_;
    const std::int64_t sent = tavu::win32::currentTimeMicros();
    const std::uint8_t cdb[10] = {0x5B, 0, 2, 0, 0, track};
    if (executeCdb(10, cdb, 0, kNone) != 0 || !waitForClose)
        return lastStatus_;
    const std::int64_t elapsedMs = (tavu::win32::currentTimeMicros() - sent) / 1000;
    if (elapsedMs < kCloseSessionMs)
        tavu::win32::sleep(static_cast<std::uint32_t>(kCloseSessionMs - elapsedMs));
    waitUntilReady(20000);
    return lastStatus_;
}

std::int32_t PhilipsRawRecorder::fixationWithPage(std::uint8_t c, std::uint8_t)
{
    WriteParameters params{};
    std::int32_t status = getWriteParameters(0, &params);
    if (status != 0)
        return status;
    std::memset(transferBuffer_, 0, 256);
    std::uint8_t* p = transferBuffer_ + 8;
    p[0] = 0x05;
    p[1] = 0x32;
    p[2] = static_cast<std::uint8_t>(0x01 | (params.testWrite ? 0x10 : 0) | (params.underrunProtection > 0 ? 0x40 : 0));
    p[3] = c ? 0xC0 : 0;
    const std::uint8_t select[12] = {0x55, 0x10, 0, 0, 0, 0, 0, 0, kListBytes, 0, 0, 0};
    status = executeCdb(12, select, kListBytes, kOut);
    if (status != 0)
        return status;
    if (params.testWrite)
        return 0;
    const std::uint8_t close[12] = {0x5B, 0, 0x02, 0};
    if (executeCdb(12, close, 0, kNone) == 0)
        waitUntilReady(20000);
    return lastStatus_;
}

std::int32_t PhilipsRawRecorder::fixationCloseOnly(std::uint8_t c, std::uint8_t track)
{
    DriveTrace("%s :: Fixation(c,c,%d,%d)", className(), static_cast<std::int8_t>(c), track);
    if (!waitUntilReady(5000))
        return lastStatus_;
    const std::uint8_t close[10] = {0x5B, 0, 0x02, 0, 0, track};
    if (executeCdb(10, close, 0, kNone) == 0)
        waitUntilReady(20000);
    return lastStatus_;
}
