#include "drives/Dev_Sony948S.h"

#include "driver/DriveTrace.h"
#include "tavu/win32/sleep.h"

namespace {
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint32_t kCloseSettleMs = 10000;
const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 0};
} // namespace

std::uint16_t Dev_Sony948S::sonyTrackCounter = 1;
std::uint8_t Dev_Sony948S::sonyTestWrite = 1;

Dev_Sony948S::Dev_Sony948S(ScsiManager* manager) : Dev_Sony924(manager)
{
    sonyTrackCounter = 1;
    sonyTestWrite = 1;
}

const std::uint32_t* Dev_Sony948S::getWriteSpeeds()
{
    const std::uint32_t* listed = ScsiDevice::getWriteSpeeds();
    return listed[0] == 0 ? kDefaultSpeeds : listed;
}

std::uint32_t Dev_Sony948S::getDefaultSpeed() { return 2; }

std::int32_t Dev_Sony948S::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    const std::uint16_t status = readReply();
    DriveTrace("Dev_Sony948S :: GetConfig1 retval: %d", status);
    if (status != 0)
        return status;
    fillFromReply(out);
    return 0;
}

std::int32_t Dev_Sony948S::setWriteParameters(const WriteParameters* in, std::uint32_t trackSetup)
{
    if (readReply() != 0)
        DriveTrace("Dev_Sony948S :: SetConfig1 retval: %d", 1);
    sonyTestWrite = in->testWrite;
    applyToReply(*in, trackSetup);
    const std::uint16_t status = sendReply();
    DriveTrace("Dev_Sony948S :: SetConfig2 retval: %d", status);
    return status;
}

std::int32_t Dev_Sony948S::getNextWritableAddress(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    DriveTrace("Dev_Sony948S :: FirstWriteAdress1 \n");
    const std::int32_t address = Dev_Sony924::getNextWritableAddress(a, b, c, d);
    return address < 0 ? 0 : address;
}

void Dev_Sony948S::rezero6()
{
    const std::uint8_t cdb[6] = {0x01, 0, 0, 0, 0, 0};
    executeCdb(6, cdb, 0, kNone);
}

std::int32_t Dev_Sony948S::writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t track, std::uint8_t,
                                      std::uint8_t, std::int32_t, std::int32_t, std::uint8_t, std::uint8_t)
{
    rezero6();
    setUpTrack(kind, mode, track);
    if (sonyTestWrite)
        sonyTrackCounter = 1;
    const std::uint8_t cdb[10] = {0xF5, 0, 0, 0, 0, static_cast<std::uint8_t>(sonyTrackCounter), 0};
    return executeCdb(10, cdb, 0, kOut);
}

std::int32_t Dev_Sony948S::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                                      std::uint8_t)
{
    std::uint8_t cdb[10] = {0xF0, 0, 0, 0, 0, static_cast<std::uint8_t>(sonyTrackCounter), 0};
    const bool testWrite = sonyTestWrite != 0;
    if (testWrite) {
        // A test write closes nothing: REZERO UNIT stands in for the close, in both forms.
        rezero6();
        sonyTrackCounter = 1;
        for (std::uint8_t& b : cdb)
            b = 0;
        cdb[0] = 0x01;
    } else {
        ++sonyTrackCounter;
    }
    const std::uint16_t status = executeCdb(10, cdb, 0, kNone);
    // A refused close leaves the track open; the stand-in of a test write is not a close.
    if (status != 0 && !testWrite)
        return status;
    tavu::win32::sleep(kCloseSettleMs);
    if (testUnitReady() != 0)
        waitUntilReady(20000);
    return 0;
}

std::int32_t Dev_Sony948S::fixation(std::uint8_t waitReady, std::uint8_t b, std::uint8_t closeFlag, std::uint8_t track)
{
    if (sonyTestWrite) {
        sonyTrackCounter = 1;
        return 0;
    }
    const std::int32_t status = Dev_Sony924::fixation(waitReady, b, closeFlag, track);
    sonyTrackCounter = 1;
    return status;
}
