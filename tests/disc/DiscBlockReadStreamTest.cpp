// The disc block read stream: over a virtual CD whose audio track is the shared test data
// (the READ CD commands in the module's log, the bytes against the file), and over readers of
// the test's own that give short reads, noise, empty reads or no block size.
#include "DiscTestSupport.h"

#include "orbx/IProperties.h"
#include "orbx/IStatusDeviceManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "disc/CCDBlockReadStream.h"
#include "disc/DriveObjectFactory.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ICDWriter.h"
#include "driver/DriverOpen.h"
#include "driver/ReadRequest.h"
#include "orbx/ReaderCaps.h"
#include "tests/device/MmcDriveFixture.h"
#include "tests/support/CDWriterStub.h"
#include "tests/support/DiscFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using disctest::Bytes;
using orbx::CCDBlockReadStream;

constexpr std::uint32_t kAudio = 2352;

// Only the range, the sector type and the user data flag are set; the other fields keep what
// ReadRequest gives them. User data of an audio sector is the full 2352 bytes, which is why kAudio
// serves as block size throughout.
ReadRequest audioRun(std::int64_t first, std::int64_t count)
{
    ReadRequest r;
    r.lba = first;
    r.count = count;
    r.sectorType = sector_type::kAudio;
    r.readCdFlags = read_cd::kUserData;
    return r;
}

// Every block delivered, read in calls of perCall blocks until a call delivers nothing.
Bytes drain(orbx::IBlockReadStream* s, std::uint64_t perCall)
{
    // Read takes a count of blocks but returns bytes, so the buffer is sized by multiplying and
    // the insert uses the result as it is. A return of 0 ends the loop at the end of the run and
    // on failure alike; comparing the result with the whole image tells the two apart.
    Bytes all, part(perCall * s->GetBlockSize());
    while (std::uint64_t got = s->Read(part.data(), perCall))
        all.insert(all.end(), part.begin(), part.begin() + static_cast<std::ptrdiff_t>(got));
    return all;
}

Bytes noise(std::size_t bytes, std::uint32_t seed)
{
    // A fixed seed gives the same bytes on every run. Random blocks practically never resemble
    // each other, so a chunk joined at the wrong place shows up in the comparison, which silence
    // could hide.
    std::mt19937 random(seed);
    Bytes b(bytes);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(random());
    return b;
}

Bytes cdda()
{
    return disctest::readFile(disctest::windowsPathOf(ORBX_TESTDATA_DIR "/libcdio/cdda.bin"));
}

// A virtual CD-ROM whose one track is audio, opened by the MMC writer driver, behind the
// drive object; adapter limit maxTransfer.
class StreamOnVirtualCd : public devtest::MmcDriveTest {
protected:
    void TearDown() override
    {
        // The drive is still null if open stopped early. It is released before the base class
        // tears down the bus and manager it was built on.
        if (drive)
            drive->Release();
        MmcDriveTest::TearDown();
    }
    void open(const Bytes& audio, std::uint32_t maxTransfer)
    {
        // The track size is given to the virtual drive in whole blocks, so a partial block is
        // refused. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(audio.size() % kAudio, 0u);
        blocks = static_cast<std::int64_t>(audio.size() / kAudio);
        bus.folder.write("audio.img", std::string(audio.begin(), audio.end()));
        targets = 1;
        // For the shared track this describes one audio track from block 0 with Size=302.
        // MaxTransfer here is the adapter's limit, separate from the limit the stream is given in
        // its constructor.
        const std::string ini = "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\nMaxTransfer=" +
                                std::to_string(maxTransfer) +
                                "\n[Adapter0.Target0]\nVendor=EMUDRV\nProduct=VIRTUAL CD\nMedium=CD-ROM\n"
                                "Image=audio.img\nTracks=1\n[Adapter0.Target0.Track1]\nStart=0\nSize=" +
                                std::to_string(blocks) + "\nType=audio\nBlockSize=2352\n";
        ASSERT_TRUE(bus.load(ini));
        orbx::IProperties* properties = ORBX_CreateProperties();
        // SetFloat takes the bit pattern of the float in an integer, so 999.0f travels as
        // 0x4479C000; passing a plain 999 would mean a different number.
        properties->SetFloat("Device", std::bit_cast<std::uint32_t>(999.0f));
        DriverContext* context = OpenDriver(&kMmcWriterDriver, 0, 0, manager, properties);
        properties->Release();
        ASSERT_NE(context, nullptr);
        void* devices = nullptr;
        ASSERT_TRUE(manager->QueryInterface(orbx::iid::StatusDeviceManager, &devices));
        auto* relay = static_cast<orbx::IStatusDeviceManager*>(devices);
        drive = orbx::CreateDriveObject(manager, relay, &kMmcWriterDriver, context, nullptr, "Host:0, Target:0");
        relay->Release();
        ASSERT_NE(drive, nullptr);
        void* p = nullptr;
        ASSERT_TRUE(drive->QueryInterface(orbx::iid::CDReader_Internal, &p));
        reader = static_cast<orbx::ICDReader_Internal*>(p);
        // The query's reference is given back at once, so reader is only borrowed and stays valid
        // as long as drive is held. Nothing may use it after TearDown has released the drive.
        reader->Release();
    }
    void setOverlap(std::int32_t overlap)
    {
        const ReadOptions options{0, overlap};
        // The options are stored for kCdRom, the same medium the streams are constructed with;
        // under another medium the streams would not be looking at this setting.
        drive->SetReadOptions(kCdRom, &options);
    }
    orbx::Ref<orbx::IBlockReadStream> stream(bool jitter, std::int32_t maxTransfer)
    {
        auto s = orbx::Ref<orbx::IBlockReadStream>::adopt(
            new CCDBlockReadStream(nullptr, reader, audioRun(0, blocks), jitter, kCdRom, maxTransfer));
        // The log is emptied after construction, so commands sent while the stream was being made
        // do not count among the reads a test checks.
        bus.clearLog();
        return s;
    }
    // First block and block count of every READ CD since the stream was made.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> readCds()
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> all;
        // In a READ CD command bytes 2 to 5 hold the start block and bytes 6 to 8 the count, both
        // with the high byte first. Bytes 0, 0, 0, 26 give block 26, and 0, 0, 27 give 27 blocks.
        // The cast on the top byte keeps its shift by 24 out of signed arithmetic.
        for (const Bytes& c : cdbsOf(0xBE))
            all.push_back({std::uint32_t(c[2]) << 24 | c[3] << 16 | c[4] << 8 | c[5],
                           std::uint32_t(c[6]) << 16 | c[7] << 8 | c[8]});
        return all;
    }

    orbx::ICDWriter* drive = nullptr;
    orbx::ICDReader_Internal* reader = nullptr;
    std::int64_t blocks = 0;
};

TEST_F(StreamOnVirtualCd, ChunksOverlapByOneBlockAndJoinToTheTrack)
{
    const Bytes track = cdda();
    ASSERT_EQ(track.size(), 302u * kAudio);
    open(track, 65536);
    setOverlap(1);
    auto s = stream(true, 65536);
    ASSERT_EQ(s->GetBlockSize(), kAudio);
    // 65536 / 2352 is 27.8, rounded down to 27 whole blocks.
    ASSERT_EQ(s->GetReadGranularity(), 27u);
    EXPECT_TRUE(drain(s.get(), 27) == track) << "the track's silence gives windows that match early";
    const auto reads = readCds();
    ASSERT_EQ(reads.size(), 12u) << "one command per chunk";
    // With one block shared, each chunk starts 27 - 1 = 26 blocks after the last. Eleven steps
    // reach 286, and the twelfth chunk takes the remaining 302 - 286 = 16.
    for (std::size_t i = 0; i < reads.size(); ++i) {
        EXPECT_EQ(reads[i].first, 26 * i) << i;
        EXPECT_EQ(reads[i].second, std::min<std::uint32_t>(27, 302 - 26 * i)) << i;
    }
    EXPECT_TRUE(s->IsEOF());
    EXPECT_EQ(s->GetPosition(), 302u);
}

// The pair's first half: with 32,000-byte transfers every chunk read gives 13 blocks, and
// callers read 13 at a time; the file it leaves is compared with the track by cmp.
TEST_F(StreamOnVirtualCd, ShortChunkReadsStillGiveTheTrack)
{
    const Bytes track = cdda();
    open(track, 32000);
    setOverlap(1);
    auto s = stream(true, 32000);
    // 32000 / 2352 is 13.6, so 13 blocks fit into one transfer.
    ASSERT_EQ(s->GetReadGranularity(), 13u);
    const Bytes got = drain(s.get(), 13);
    EXPECT_TRUE(got == track);
    // Commands stay at 13 blocks until the track runs out: one starting at 295 could ask for 302 -
    // 295 = 7 at most.
    for (const auto& [lba, count] : readCds())
        EXPECT_EQ(count, lba + 27 <= 302 ? 13u : std::min<std::uint32_t>(13, 302 - lba)) << lba;
    // The result is written out only when the environment variable names a folder; otherwise the
    // test ends with the comparison in memory.
    const std::wstring out = disctest::windowsPathFromEnv("ORBX_DISC_STREAM_OUT");
    if (!out.empty()) {
        ASSERT_TRUE(disctest::writeFile(out + L"\\cdda-jitter.bin", got));
    }
}

TEST_F(StreamOnVirtualCd, PlainReadsStopAtTheEndOfTheRun)
{
    const Bytes track = cdda();
    open(track, 65536);
    setOverlap(0);
    auto s = stream(true, 65536);
    // From block 300 only two of the 302 remain, so a request for five delivers two.
    ASSERT_TRUE(s->Skip(300));
    Bytes part(5 * kAudio);
    ASSERT_EQ(s->Read(part.data(), 5), 2u * kAudio);
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + 2 * kAudio, track.end() - 2 * kAudio));
    EXPECT_TRUE(s->IsEOF());
    // Reading at the end gives 0 without marking the stream as failed, which separates the end
    // from an error; skipping beyond it is refused.
    EXPECT_EQ(s->Read(part.data(), 5), 0u);
    EXPECT_FALSE(s->HasFailed());
    EXPECT_FALSE(s->Skip(1));
    // A single command in the log shows that neither the Skip nor the read at the end touched the
    // drive, and that the request was cut to two blocks before it was sent.
    EXPECT_EQ(readCds(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{300, 2}}));
}

TEST_F(StreamOnVirtualCd, AfterASkipTheFirstChunkStartsAnOverlapEarlierAndDeliversFromThePosition)
{
    // Noise is used instead of the shared track because its silence could make data from a wrong
    // offset compare equal.
    const Bytes track = noise(302 * kAudio, 5);
    open(track, 65536);
    setOverlap(2);
    auto s = stream(true, 65536);
    ASSERT_TRUE(s->Skip(100));
    Bytes first(27 * kAudio);
    ASSERT_EQ(s->Read(first.data(), 27), 27u * kAudio);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), track.begin() + 100 * kAudio));
    ASSERT_FALSE(readCds().empty());
    // The chunk begins at 100 - 2 = 98, yet the caller's data begins at block 100: the two overlap
    // blocks are dropped, not delivered.
    EXPECT_EQ(readCds()[0].first, 98u);
    Bytes rest = drain(s.get(), 27);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), track.begin() + 127 * kAudio, track.end()));
    // 100 skipped and 27 read leave 302 - 127 = 175 blocks.
    EXPECT_EQ(rest.size(), 175u * kAudio);
}

TEST_F(StreamOnVirtualCd, AProbeThatChecksTheSectorTypeFailsOnATrackOfAnotherType)
{
    open(noise(30 * kAudio, 10), 65536);
    for (bool audio : {true, false}) {
        SCOPED_TRACE(audio);
        ReadRequest run = audioRun(0, 30);
        run.sectorType = audio ? sector_type::kAudio : sector_type::kMode1;
        // The check makes the probe done in the constructor compare the requested type with the
        // track. On a mismatch the stream is failed from birth, with block size 0 and granularity
        // 1 instead of 27.
        run.checkSectorType = 1;
        auto s = orbx::Ref<orbx::IBlockReadStream>::adopt(
            new CCDBlockReadStream(nullptr, reader, run, false, kCdRom, 65536));
        EXPECT_EQ(s->HasFailed(), !audio);
        EXPECT_EQ(s->GetBlockSize(), audio ? kAudio : 0u);
        EXPECT_EQ(s->GetReadGranularity(), audio ? 27u : 1u);
    }
}

// A reader of the test's own: the image's blocks, at most perRead of them a call, or noise,
// or a success without bytes; the overlap it reports, and the reads it saw.
class TestReader final : public orbxtest::CDWriterStub {
public:
    enum class Data { Image, Noise, Nothing };
    explicit TestReader(Bytes blocks) : CDWriterStub(WriterCaps{}), image(std::move(blocks)) {}

    // A null destination is the stream's probe: it gets the block size and probeAnswers and is
    // left out of reads, so tests count data reads only.
    bool ReadSectors(std::int32_t, void* destination, std::uint32_t size, const ReadRequest* request,
                     std::uint32_t* bytesRead, std::uint32_t* bytesPerSector) override
    {
        if (bytesPerSector)
            *bytesPerSector = kAudio;
        if (bytesRead)
            *bytesRead = 0;
        if (!destination)
            return probeAnswers;
        // Noted before the range check, so refused reads count too; the retry test depends on this
        // to see its reads at block -1.
        reads.push_back({request->lba, request->count});
        const std::int64_t blocks = static_cast<std::int64_t>(image.size() / kAudio);
        if (request->lba < 0 || request->lba >= blocks)
            return false;
        // The byte count was set to 0 above, which makes this a success that delivers nothing.
        if (data == Data::Nothing)
            return true;
        // The smallest limit wins. Asked for 27 blocks with perRead 13, room for 27 and 5 left in
        // the image, the reader returns 5.
        const std::int64_t n = std::min({request->count, perRead, std::int64_t(size / kAudio), blocks - request->lba});
        auto* out = static_cast<std::uint8_t*>(destination);
        if (data == Data::Image)
            std::memcpy(out, image.data() + request->lba * kAudio, std::size_t(n * kAudio));
        else
            for (std::int64_t i = 0; i < n * kAudio; ++i)
                out[i] = static_cast<std::uint8_t>(random());
        *bytesRead = static_cast<std::uint32_t>(n * kAudio);
        return true;
    }
    // The overlap is reported from the field at the moment of the call, so a test can change it
    // while a stream is in use.
    bool GetReadOptions(std::int32_t, ReadOptions* out) override
    {
        *out = ReadOptions{0, overlap};
        return true;
    }
    int readsOf(std::int64_t lba, std::int64_t count) const
    {
        return static_cast<int>(std::count(reads.begin(), reads.end(), std::pair{lba, count}));
    }

    Bytes image;
    Data data = Data::Image;
    std::int64_t perRead = 27;
    std::int32_t overlap = 1;
    bool probeAnswers = true;
    std::vector<std::pair<std::int64_t, std::int64_t>> reads;
    // The generator runs on from read to read, so two reads of one block differ and noise never
    // matches itself, while the whole sequence repeats from run to run.
    std::mt19937 random{9};
};

class StreamOnTestReader : public ::testing::Test {
protected:
    void SetUp() override { ORBX_SetLastError(0, nullptr); }
    void TearDown() override
    {
        // The stream has to go first: it holds a reference to the reader, and the count of 1
        // checked below is meant to be the test's own.
        s.reset();
        if (reader) {
            EXPECT_EQ(disctest::countOf(reader->internalFace()), 1) << "the stream gave its reference back";
            reader->Release();
        }
        status->Release();
    }
    void make(Bytes image, bool jitter = true, std::int32_t maxTransfer = 65536)
    {
        // The block count is taken before the image is moved into the reader, since the moved
        // vector can no longer be relied on for its size. An earlier reader is not released here;
        // tests that call this in a loop do that themselves.
        const auto blocks = static_cast<std::int64_t>(image.size() / kAudio);
        reader = new TestReader(std::move(image));
        remake(blocks, jitter, maxTransfer);
    }
    void remake(std::int64_t blocks, bool jitter, std::int32_t maxTransfer)
    {
        s = orbx::Ref<orbx::IBlockReadStream>::adopt(
            new CCDBlockReadStream(status, reader->internalFace(), audioRun(0, blocks), jitter, kCdRom, maxTransfer));
        // Drops the reads made through an earlier stream, so the list starts empty for the new
        // one.
        reader->reads.clear();
    }
    int messagesOf(std::int32_t id) const
    {
        return static_cast<int>(std::count_if(status->messages.begin(), status->messages.end(),
                                              [&](const orbxtest::ReceivedMessage& m) { return m.id == id; }));
    }
    std::int32_t lastErrorInt(const char* name)
    {
        // A value no test expects, so a missing property set or a missing name shows up as a
        // failed comparison.
        std::int32_t v = -12345;
        if (orbx::IProperties* p = ORBX_GetLastErrorProperties()) {
            p->GetIntA(name, &v);
            p->Release();
        }
        return v;
    }

    orbxtest::RecordingStatusDevice* status = new orbxtest::RecordingStatusDevice();
    TestReader* reader = nullptr;
    orbx::Ref<orbx::IBlockReadStream> s;
};

TEST_F(StreamOnTestReader, JoinedChunksGiveTheImageWhateverTheCallsAndTheDrivesShortReads)
{
    // Reads that return fewer blocks than the chunk asks (13 here) must not hand out blocks
    // left in the buffer from an earlier chunk; calls shorter than a chunk must not lose the
    // blocks still cached.
    struct Case {
        std::int32_t overlap;
        std::int64_t perRead;
        std::uint64_t perCall;
    };
    // The cases combine full and short reads with calls below, at and above a chunk. With overlap
    // 5 and 12 blocks a read, a chunk that starts five blocks back brings at most 7 new ones.
    const Case cases[] = {{1, 27, 27}, {1, 13, 27}, {1, 27, 13}, {2, 13, 40}, {3, 27, 7}, {5, 12, 27}};
    const Bytes image = noise(150 * kAudio, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.overlap << " " << c.perRead << " " << c.perCall);
        // The previous round already dropped its stream, so this gives up the last reference. The
        // final round's reader is left to TearDown.
        if (reader)
            reader->Release();
        make(image);
        // Setting the overlap after the stream exists is enough, because it is asked for when
        // reading and not fixed by the constructor.
        reader->overlap = c.overlap;
        reader->perRead = c.perRead;
        EXPECT_TRUE(drain(s.get(), c.perCall) == image);
        // Message 69 comes with a chunk that did not match, so none at all means every join
        // succeeded at the first try.
        EXPECT_EQ(messagesOf(69), 0);
        // Short answers do not shrink the requests: the stream goes on asking for 27 blocks, or
        // for what is left, such as 20 at block 130.
        for (const auto& [lba, count] : reader->reads)
            EXPECT_EQ(count, std::min<std::int64_t>(27, 150 - lba)) << "chunks of 27 blocks at " << lba;
        s.reset();
    }
}

TEST_F(StreamOnTestReader, AnOverlapChangeCountsFromTheNextRead)
{
    make(noise(100 * kAudio, 4));
    // The reader must be able to return 30 blocks at once, because a plain read is passed on whole
    // and not cut into chunks of 27.
    reader->perRead = 100;
    reader->overlap = 0;
    Bytes part(30 * kAudio);
    ASSERT_EQ(s->Read(part.data(), 30), 30u * kAudio);
    EXPECT_EQ(reader->reads, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 30}})) << "plain";
    reader->overlap = 1;
    reader->reads.clear();
    ASSERT_EQ(s->Read(part.data(), 30), 30u * kAudio);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), reader->image.begin() + 30 * kAudio));
    // The position is 30, so the first chunk covers 29 to 55 and delivers 26 blocks from 30 on.
    // The second starts again at 55, the shared block, and supplies the last four, 56 to 59.
    EXPECT_EQ(reader->reads, (std::vector<std::pair<std::int64_t, std::int64_t>>{{29, 27}, {55, 27}}))
        << "the first chunk an overlap before the position, as after a Skip";

    // Without jitter correction asked for, the overlap changes nothing.
    remake(100, false, 65536);
    ASSERT_EQ(s->Read(part.data(), 30), 30u * kAudio);
    EXPECT_EQ(reader->reads, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 30}}));
}

TEST_F(StreamOnTestReader, ADiscThatNeverMatchesFailsAfterSixteenReadsOfOneChunk)
{
    make(noise(100 * kAudio, 6));
    Bytes part(27 * kAudio);
    ASSERT_EQ(s->Read(part.data(), 27), 27u * kAudio) << "the first chunk needs no match";
    // From here on nothing the reader returns can match the last block of the first chunk, which
    // the stream still holds for comparison.
    reader->data = TestReader::Data::Noise;
    reader->reads.clear();
    EXPECT_EQ(s->Read(part.data(), 27), 0u);
    // The second chunk starts at 27 - 1 = 26 and is tried 16 times. Each try is followed by one
    // read elsewhere, 11 at block 0 and 5 at 26 - 27 = -1, which makes 32 in all. The reader
    // refuses block -1, so a failed move of the head does not end the retries.
    EXPECT_EQ(reader->readsOf(26, 27), 16);
    EXPECT_EQ(reader->readsOf(0, 1), 11) << "the head moves to block 0 at first";
    EXPECT_EQ(reader->readsOf(-1, 27), 5) << "then a chunk back";
    EXPECT_EQ(reader->reads.size(), 32u);
    EXPECT_EQ(messagesOf(69), 16);
    // Each failed try reports 69, while the error -59 comes once, as the last message, when the
    // tries are used up.
    ASSERT_EQ(messagesOf(-59), 1);
    EXPECT_EQ(status->messages.back().context1, 23);
    EXPECT_EQ(status->messages.back().context2, 1);
    EXPECT_EQ(ORBX_GetLastError(), -59);
    // The error names block 26, where the failing chunk starts, and not the caller's position 27.
    EXPECT_EQ(lastErrorInt("LBA"), 26);
    EXPECT_EQ(lastErrorInt("%_LBA%"), 26);
    EXPECT_EQ(s->GetPosition(), 27u) << "the failed call moved nothing";

    reader->reads.clear();
    EXPECT_TRUE(s->HasFailed());
    EXPECT_EQ(s->Read(part.data(), 27), 0u);
    EXPECT_TRUE(reader->reads.empty()) << "failed until Rewind";
    reader->data = TestReader::Data::Image;
    // Rewind clears the failure and returns to block 0, so the whole image can be read again once
    // the reader behaves.
    ASSERT_TRUE(s->Rewind());
    EXPECT_TRUE(drain(s.get(), 27) == reader->image);
}

TEST_F(StreamOnTestReader, AReadThatSucceedsWithoutBytesFailsTheStream)
{
    for (bool jitter : {false, true}) {
        SCOPED_TRACE(jitter);
        if (reader)
            reader->Release();
        make(noise(40 * kAudio, 7), jitter);
        reader->data = TestReader::Data::Nothing;
        Bytes part(10 * kAudio);
        EXPECT_EQ(s->Read(part.data(), 10), 0u);
        EXPECT_TRUE(s->HasFailed());
        // An empty success is not retried, unlike a mismatch: a single read ends the stream, with
        // or without jitter correction. Looping on it could go on forever.
        EXPECT_EQ(reader->reads.size(), 1u);
        EXPECT_EQ(ORBX_GetLastError(), -59);
        s.reset();
    }
}

TEST_F(StreamOnTestReader, AJitterRequestPastTheEndDeliversOnlyWhatRemains)
{
    make(noise(40 * kAudio, 8));
    ASSERT_TRUE(s->Skip(30));
    // The filler makes a write past the ten delivered blocks visible, although the buffer has room
    // for all 27.
    Bytes part(27 * kAudio, 0xAA);
    ASSERT_EQ(s->Read(part.data(), 27), 10u * kAudio);
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + 10 * kAudio, reader->image.begin() + 30 * kAudio));
    EXPECT_EQ(part[10 * kAudio], 0xAA) << "nothing written after the last block";
    EXPECT_TRUE(s->IsEOF());
    EXPECT_EQ(s->Read(part.data(), 27), 0u);
}

TEST_F(StreamOnTestReader, GranularityAndAFailingProbe)
{
    struct Case {
        std::int32_t maxTransfer;
        std::uint64_t granularity;
    };
    // Rounding down gives 27 and 13. At 2351 the limit is one byte short of a block, and like zero
    // and a negative limit it still yields 1, so a caller sizing its reads by the granularity
    // never ends up with zero blocks.
    const Case cases[] = {{65536, 27}, {32000, 13}, {2351, 1}, {0, 1}, {-65536, 1}};
    make(noise(10 * kAudio, 1));
    for (const Case& c : cases) {
        remake(10, true, c.maxTransfer);
        EXPECT_EQ(s->GetReadGranularity(), c.granularity) << c.maxTransfer;
    }

    // A failure in the probe differs from one while reading: with no block size known, Rewind
    // cannot bring the stream back, and the reader is not asked for any data.
    reader->probeAnswers = false;
    remake(10, true, 65536);
    EXPECT_TRUE(s->HasFailed());
    EXPECT_EQ(s->GetBlockSize(), 0u);
    EXPECT_EQ(s->GetSizeInBytes(), 0u);
    EXPECT_EQ(s->GetReadGranularity(), 1u);
    EXPECT_EQ(s->GetPosition(), 0u);
    Bytes part(kAudio);
    EXPECT_EQ(s->Read(part.data(), 1), 0u);
    EXPECT_FALSE(s->Rewind());
    EXPECT_TRUE(reader->reads.empty());
}

TEST_F(StreamOnTestReader, TheStreamAnswersItsOwnNumbersAndAsksTheReaderForOthers)
{
    make(noise(10 * kAudio, 2));
    // The pointer starts with a recognisable value that is not null, so the test can tell an
    // untouched output from one set to null.
    void* p = &p;
    EXPECT_FALSE(s->QueryInterface(orbx::iid::Track, &p));
    EXPECT_EQ(p, &p) << "left as it was";
    ASSERT_TRUE(s->QueryInterface(orbx::iid::BlockReadStream, &p));
    EXPECT_EQ(p, s.get());
    // Balances the reference added by the successful query; the stream lives on through s.
    s->Release();
    void* drive = s->QuerySource(orbx::iid::CDReader_Internal);
    EXPECT_EQ(drive, reader->internalFace());
    // QuerySource hands out a counted reference to the reader, returned here; otherwise TearDown
    // would find a count of 2.
    reader->Release();
    EXPECT_EQ(s->QuerySource(orbx::iid::Track), nullptr);
    // These calls go by position in the method table, so they also pin the order of the interface:
    // slots 4, 5 and 15 must stay block size, size in blocks and granularity.
    EXPECT_EQ(disctest::callSlot<std::uint64_t>(s.get(), 4), kAudio);
    EXPECT_EQ(disctest::callSlot<std::uint64_t>(s.get(), 5), 10u);
    EXPECT_EQ(disctest::callSlot<std::uint64_t>(s.get(), 15), 27u);
}

} // namespace
