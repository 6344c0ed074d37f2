// The Wine halves of the recording pairs: an ISO image and an audio track written track at
// once to blank virtual CD-Rs through the CD write table, as the drive object calls it, each
// medium saved with its scenario for check_cd_recording.sh to read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "orbx/IProperties.h"
#include "orbx/OrbxExports.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcModePages.h"
#include "driver/ReadMediaOps.h"
#include "orbx/WriteOptions.h"
#include "orbx/WriterCaps.h"
#include "tavu/win32/sleep.h"
#include "tests/device/MmcDriveFixture.h"
#include "tests/driver/RecordingFakes.h"

namespace {

using devtest::Bytes;
using rectest::FakeDisc;
using rectest::FakeSession;
using rectest::OneTrackLayout;

// Takes the place of the replaceable sleep function, so that a wait made through it returns at
// once.
void noSleep(std::uint32_t) {}

// Reads in binary mode, so that no byte of an image or audio track is translated. A file that
// cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Wine maps drive Z: to the Unix root, so "/tmp/a.iso" becomes "Z:\tmp\a.iso". A relative path
// gets no drive letter, only its slashes turned.
std::string windowsPath(std::string path)
{
    if (!path.empty() && path[0] == '/')
        path = "Z:" + path;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

class CdRecordingPair : public devtest::MmcDriveTest {
protected:
    void SetUp() override
    {
        MmcDriveTest::SetUp();
        // The function replaced here is kept, because TearDown has to put it back for tests that
        // run later in the same process.
        previousSleep = tavu::win32::setSleepFunction(noSleep);
        const char* dir = std::getenv("ORBX_CD_RECORDING_OUT");
        // The check must come before the assignment, since a std::string cannot be made from a
        // null pointer.
        ASSERT_NE(dir, nullptr) << "run through the CTest pair";
        out = dir;
    }
    void TearDown() override
    {
        tavu::win32::setSleepFunction(previousSleep);
        // Gives back the property objects that loadBlank created. The pointers are cleared while
        // the drives still exist, so that nothing dangles when the base TearDown runs.
        for (auto& drive : drives)
            for (MediaObject* m : drive->context.mediaObjects)
                if (m->properties) {
                    m->properties->Release();
                    m->properties = nullptr;
                }
        MmcDriveTest::TearDown();
    }
    // A blank CD-R whose medium lives in the output folder under name.
    ::testing::AssertionResult loadBlank(const std::string& name)
    {
        const std::string image = windowsPath(out + "/" + name + ".img");
        // An image left by an earlier run would not be blank. The result is ignored because on a
        // first run there is no file to delete.
        DeleteFileA(image.c_str());
        targets = 1;
        auto loaded = bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\nMaxTransfer=65536\n"
                               "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=VIRTUAL RW\nMedium=CD-R\nImage=" +
                               image + "\n");
        if (!loaded)
            return loaded;
        drives.clear();
        drives.push_back(std::make_unique<devtest::BoundDrive>(0, manager, status));
        if (!drives.back()->ok)
            return ::testing::AssertionFailure() << drives.back()->drive.getErrorText();
        for (MediaObject* m : context()->mediaObjects)
            m->properties = ORBX_CreateProperties();
        bus.clearLog();
        return ::testing::AssertionSuccess();
    }
    // The drive object's order for one track written at once: capabilities and capacity,
    // options, the track opened, its blocks in transfers of the drive's limit, closed, the
    // session closed. Then the medium and its scenario are saved.
    void writeTrackAtOnce(const std::string& name, const std::string& data, std::int32_t mode,
                          std::int32_t sectorFormat, std::int32_t control, std::int32_t blockSize)
    {
        MediaObject* m = media(kCdR);
        const MediaOpTable& t = *m->table;
        const auto blocks = static_cast<std::uint32_t>(data.size() / static_cast<std::size_t>(blockSize));
        // Only whole blocks can be written. The division above would otherwise drop the tail: 5000
        // bytes at 2048 would count as 2 blocks and lose 904 bytes.
        ASSERT_EQ(data.size() % static_cast<std::size_t>(blockSize), 0u);
        WriterCaps caps{};
        ASSERT_TRUE(t.getWriterCaps(m, &caps));
        ASSERT_EQ(caps.tao, 1);
        ASSERT_GE(t.getCapacity(m), static_cast<std::int32_t>(blocks));

        FakeDisc disc;
        FakeSession session(&disc, OneTrackLayout(mode, 150, 0, static_cast<std::int32_t>(blocks), sectorFormat,
                                                  control, blockSize));
        WriteOptions options{};
        options.speedFactor = 8;
        ASSERT_TRUE(t.setWriteOptions(m, &disc, &options));
        ASSERT_TRUE(t.beginTao(m, &session, &options));
        // Both start at 1, so that the address of 0 checked below must have been stored by
        // openTrack.
        std::uint32_t reserved = 1, address = 1;
        ASSERT_TRUE(t.openTrack(m, &session.track(0), &options, true, &reserved, &address));
        ASSERT_EQ(address, 0u);

        // Page 0x05 as the drive holds it when the blocks come.
        std::uint8_t* page = nullptr;
        // Read only after beginTao and openTrack, since each of them changes the page: the first
        // its write type, the second its block type. The first 16 bytes are copied out before the
        // reply is freed.
        ASSERT_TRUE(GetWriteParametersPage(context(), &page));
        pageAtWrite.assign(page, page + 16);
        FreeReply(page);

        // A limit of 65536 bytes gives 32 blocks of 2048 or 27 of 2352. The lower bound of 1 keeps
        // the loop advancing if the limit is smaller than one block.
        const std::uint32_t perWrite = std::max<std::uint32_t>(1, QueryMaxTransferLength(m) / blockSize);
        std::uint8_t* buffer = context()->recorder->getTransferBuffer();
        for (std::uint32_t done = 0; done < blocks;) {
            const std::uint32_t n = std::min(perWrite, blocks - done);
            std::memcpy(buffer, data.data() + static_cast<std::size_t>(done) * blockSize,
                        static_cast<std::size_t>(n) * blockSize);
            // The last argument is true only for the transfer that completes the track. With 70
            // blocks and 32 per transfer the counts are 32, 32 and 6, and only the 6 is marked as
            // last.
            ASSERT_TRUE(t.write(m, address + done, n, static_cast<std::uint32_t>(blockSize), done + n == blocks))
                << done;
            done += n;
        }
        ASSERT_TRUE(t.closeTrack(m, &session.track(0), &options, true, 0, 1));
        ASSERT_TRUE(t.endTao(m, &session, nullptr, nullptr));

        std::uint8_t* info = nullptr;
        ASSERT_TRUE(MMCReadDiscInformation(context(), &info, false, true));
        EXPECT_EQ(info[2] & 3, 2) << "the disc is complete";
        FreeReply(info);
        // Saved only after the session is closed and the disc reports itself complete, so the
        // scenario describes the finished medium.
        ASSERT_TRUE(bus.saveScenario(windowsPath(out + "/" + name + ".ini")));
    }

    std::string out;
    Bytes pageAtWrite;
    tavu::win32::SleepFunction previousSleep = nullptr;
};

TEST_F(CdRecordingPair, WritesAnIsoImageTrackAtOnce)
{
    const std::string iso = ORBX_CD_RECORDING_ISO;
    if (iso.empty())
        GTEST_SKIP() << "genisoimage was not found at build time";
    ASSERT_TRUE(loadBlank("tao-data"));
    writeTrackAtOnce("tao-data", readFile(windowsPath(iso)), 1, 8, 4, 2048);
    // A failed ASSERT in writeTrackAtOnce leaves only that function, and the test goes on here.
    // This check stops it before an empty page is indexed.
    ASSERT_EQ(pageAtWrite.size(), 16u);
    EXPECT_EQ(pageAtWrite[2] & 0x0F, 1) << "track-at-once";
    EXPECT_EQ(pageAtWrite[4] & 0x0F, 8) << "mode 1, 2048 bytes";
    EXPECT_EQ(pageAtWrite[14], 0x00);
    // Bytes 14 and 15 are one big-endian number: 0x0096 is a pause of 150 blocks.
    EXPECT_EQ(pageAtWrite[15], 0x96);
}

TEST_F(CdRecordingPair, WritesAnAudioTrackTrackAtOnce)
{
    const std::string audio = ORBX_CD_RECORDING_AUDIO;
    if (audio.empty())
        GTEST_SKIP() << "sox was not found at build time";
    ASSERT_TRUE(loadBlank("tao-audio"));
    // Audio differs from the data track in each argument: track mode 3, sector format -3, control
    // 0 and whole sectors of 2352 bytes.
    writeTrackAtOnce("tao-audio", readFile(windowsPath(audio)), 3, -3, 0, 2352);
    ASSERT_EQ(pageAtWrite.size(), 16u);
    EXPECT_EQ(pageAtWrite[4] & 0x0F, 0) << "2352 bytes of audio";
    EXPECT_EQ(pageAtWrite[3] & 0x0F, 0) << "the audio track's control";
}

} // namespace
