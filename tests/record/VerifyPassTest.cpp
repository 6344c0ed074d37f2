// The verification of a written disc: which disc objects count as the planned disc, and the
// comparison of an image's verification entries with the disc read back, piece by piece.
#include "record/VerifyPass.h"

#include "WriteTestSupport.h"

#include "WriterFakes.h"

#include "orbx/ReaderCaps.h"
#include "orbx/IMultiURLSerializer.h"
#include "image/CDiscImageVerifier_Impl.h"
#include "options/OptionsFactories.h"
#include "orbx/ProjectExports.h"
#include "record/CDiscWriter_Impl.h"
#include "tests/support/DiscFakes.h"
#include "tests/support/SessionStubs.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

using writetest::Bytes;

// Fakes in memory take the place of medium and drive: a LayoutDisc serves a byte vector as a block
// stream, and verifier entries hold streams over the bytes expected there. One group of tests
// gives pairs of layouts to IsPlannedDisc, the next gives images of entries to
// CompareVerificationEntries, and the last goes through CDiscWriter_Impl, whose Verify checks the
// layout before it compares data. Outcomes are read from recorded messages, progress and
// ORBX_GetLastError. An image has its fragments and verifiers ended before it is compared, and the
// byte vectors must outlive the streams, which refer to them.
constexpr std::uint64_t kBlock = 2048;

// Blocks in memory with the read granularity given (kNoReadGranularity for none).
class MemoryBlockStream final : public orbx::CInterface_Impl<orbx::IBlockReadStream, orbx::iid::BlockReadStream> {
public:
    // Keeps a reference to the caller's vector, not a copy, so the vector must outlive the stream
    // and a byte changed in it later is what the next read returns.
    MemoryBlockStream(const Bytes& bytes, std::uint64_t granularity) : bytes_(bytes), granularity_(granularity) {}
    void* QuerySource(std::int32_t) override { return nullptr; }
    std::uint64_t GetBlockSize() override { return kBlock; }
    // Whole blocks only: 5000 bytes count as 2 blocks, though GetSizeInBytes still says 5000.
    std::uint64_t GetBlockCount() override { return bytes_.size() / kBlock; }
    std::uint64_t GetSizeInBytes() override { return bytes_.size(); }
    bool Rewind() override { return position_ = 0, true; }
    std::uint64_t Read(void* buffer, std::uint64_t blocks) override
    {
        // Takes a count of blocks but returns bytes, and reads short at the end: with 300 blocks
        // and the position at 256, a request for 256 gives 44 blocks, 90112 bytes. The subtraction
        // cannot wrap because Read and Skip keep position_ at or below the block count.
        const std::uint64_t n = std::min(blocks, GetBlockCount() - position_);
        std::memcpy(buffer, bytes_.data() + position_ * kBlock, n * kBlock);
        position_ += n;
        return n * kBlock;
    }
    bool Skip(std::uint64_t blocks) override
    {
        // Compared with what is left, since position_ + blocks could overflow. Skipping exactly to
        // the end is allowed; a refused skip leaves the position where it was.
        if (blocks > GetBlockCount() - position_)
            return false;
        position_ += blocks;
        return true;
    }
    bool IsEOF() override { return position_ == GetBlockCount(); }
    bool HasFailed() override { return false; }
    bool IsReadable() override { return true; }
    std::uint64_t GetPosition() override { return position_; }
    std::uint64_t GetPositionInBytes() override { return position_ * kBlock; }
    std::uint64_t GetReadGranularity() override { return granularity_; }

private:
    const Bytes& bytes_;
    std::uint64_t granularity_;
    std::uint64_t position_ = 0;
};

class TrackedSession final : public orbxtest::SessionStub {
public:
    // The tracks are created once here and the vector is never resized, so the addresses GetTrack
    // hands out stay good for as long as the session lives.
    explicit TrackedSession(const std::vector<std::int32_t>& types) : tracks_(types.size())
    {
        for (std::size_t i = 0; i < types.size(); ++i)
            tracks_[i].type = types[i];
    }
    std::int32_t GetTrackCount() override { return static_cast<std::int32_t>(tracks_.size()); }
    orbx::ITrack* GetTrack(std::int32_t i) override
    {
        if (i < 0 || i >= GetTrackCount())
            return nullptr;
        // This reference is the caller's to release; the storage stays with the vector.
        tracks_[i].AddRef();
        return &tracks_[i];
    }

private:
    std::vector<orbxtest::TrackStub> tracks_;
};

// A disc of a type with sessions of tracks (their track types), a first planned session, and
// a medium read back as one block stream from address 0, in pieces of 16 write units.
class LayoutDisc final : public orbxtest::CDRStub {
public:
    // Each inner list is one session: {{}} is a disc with one session of no tracks. The default of
    // -1 for firstPlanned means that no session is planned.
    LayoutDisc(std::int32_t type, std::vector<std::vector<std::int32_t>> sessions, std::int32_t firstPlanned = -1)
        : type_(type), firstPlanned_(firstPlanned)
    {
        for (const auto& s : sessions)
            sessions_.push_back(std::make_unique<TrackedSession>(s));
    }
    orbx::IInterface* GetDiscInfo(std::int32_t kind, std::int32_t n) override
    {
        // Clearing `typed` makes this query answer null, which is how a test gets a disc without a
        // disc type object while GetDiscType still answers.
        if (kind != 2 || n != orbx::iid::DiscType || !typed)
            return nullptr;
        return new orbxtest::DiscTypeFake({type_, false, true});
    }
    std::int32_t GetDiscType() override { return type_; }
    std::int32_t GetSessionCount() override { return static_cast<std::int32_t>(sessions_.size()); }
    orbx::ISession* GetSession(std::int32_t i) override
    {
        if (i < 0 || i >= GetSessionCount())
            return nullptr;
        sessions_[i]->AddRef();
        return sessions_[i].get();
    }
    std::int32_t GetTrackCount() override
    {
        // A sum over the sessions, so {{1, 1}, {1}} and {{1}, {1, 1}} both give 3; the total alone
        // cannot tell tracks moved between sessions.
        std::int32_t n = 0;
        for (const auto& s : sessions_)
            n += s->GetTrackCount();
        return n;
    }
    std::int32_t GetFirstWritableSession() override { return firstPlanned_; }
    orbx::IBlockReadStream* CreateSessionsBlockStream(std::int32_t readMode) override
    {
        // Recorded per stream opened, so the list shows both how many streams a pass asked for and
        // with which mode. Each stream starts at block 0 and reads `medium` as it is at that
        // moment.
        modes.push_back(readMode);
        return new MemoryBlockStream(medium, orbx::kNoReadGranularity);
    }
    // With the data starting at 0, a block's address on the disc is also its index in `medium`,
    // and the LBA values expected below follow from that.
    std::int64_t GetFirstSessionDataStart() override { return 0; }
    // 16 write units of 16 blocks make the pieces of 256 blocks that the expected progress and LBA
    // values are worked out from.
    std::int32_t GetBlockingFactor() override { return 16; }

    Bytes medium;
    bool typed = true;
    std::vector<std::int32_t> modes;

private:
    std::int32_t type_;
    std::int32_t firstPlanned_;
    std::vector<std::unique_ptr<TrackedSession>> sessions_;
};

// Track types and disc types are both plain integers and their values overlap (kModeOne and kCdR
// are both 1), so arguments in the wrong order still compile.
constexpr std::int32_t kModeOne = 1, kModeTwo = 2, kAudio = 3;
constexpr std::int32_t kDvdRam = 4, kDvdMinusR = 5, kDvdPlusRw = 8, kCdR = 1;

// A reference on the library's manager for the message parameters and the streams (the
// virtual-drive tests of this program clean the library up after them).
class WithManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        void* out = nullptr;
        ASSERT_TRUE(ORBX_CreateManager(orbx::iid::Manager, &out));
        manager = static_cast<orbx::IManager*>(out);
    }
    // Derived fixtures release their own objects first and call this last, so that the manager
    // outlives the image and the writer.
    void TearDown() override { manager->Release(); }
    orbx::IManager* manager = nullptr;
};

using PlannedDisc = WithManager;

TEST_F(PlannedDisc, OnlyTheDiscThePlanDescribesCounts)
{
    // firstPlanned is the index in `working` from which sessions are compared by track type. With
    // 1, a differing session 0 is still accepted and a differing session 1 is not; with -1 the
    // accepted row is an erasable disc compared from its first session.
    struct Row {
        const char* what;
        std::int32_t workingType;
        std::vector<std::vector<std::int32_t>> working;
        std::int32_t firstPlanned;
        std::int32_t discType;
        std::vector<std::vector<std::int32_t>> disc;
        bool same;
    } rows[] = {
        {"the written plan", kDvdMinusR, {{kModeOne}, {kModeOne}}, 1, kDvdMinusR, {{kModeOne}, {kModeOne}}, true},
        {"an erasable disc without a plan, all sessions", kDvdPlusRw, {{kModeOne}}, -1, kDvdRam, {{kModeOne}}, true},
        {"erasable, a Mode 1 track read as Mode 2", kDvdPlusRw, {{kModeOne}}, -1, kDvdPlusRw, {{kModeTwo}}, false},
        {"write-once without a plan", kDvdMinusR, {{kModeOne}}, -1, kDvdMinusR, {{kModeOne}}, false},
        {"one session more", kDvdMinusR, {{kModeOne}, {kModeOne}}, 1, kDvdMinusR, {{kModeOne}, {kModeOne}, {kModeOne}}, false},
        {"one track more", kCdR, {{kAudio, kModeOne}}, 0, kCdR, {{kAudio, kModeOne, kModeOne}}, false},
        {"another category", kDvdMinusR, {{kModeOne}}, 0, kCdR, {{kModeOne}}, false},
        {"a session before the plan differs", kCdR, {{kModeOne}, {kModeOne}}, 1, kCdR, {{kModeTwo}, {kModeOne}}, true},
        {"the planned session differs", kCdR, {{kModeOne}, {kModeOne}}, 1, kCdR, {{kModeOne}, {kModeTwo}}, false},
        {"audio is not compared by mode", kCdR, {{kAudio}}, 0, kCdR, {{kModeTwo}}, true},
        {"tracks moved between sessions", kCdR, {{kModeOne, kModeOne}, {kModeOne}}, 0, kCdR,
         {{kModeOne}, {kModeOne, kModeOne}}, false},
    };
    for (const Row& r : rows) {
        LayoutDisc working(r.workingType, r.working, r.firstPlanned);
        // The disc under question gets no plan of its own; the plan comes from the working disc.
        LayoutDisc disc(r.discType, r.disc);
        writetest::StatusRecorder sd;
        EXPECT_EQ(orbx::IsPlannedDisc(&working, &disc, &sd), r.same) << r.what;
        // A refusal sends its message exactly once and an acceptance sends none. This has to be an
        // ASSERT because the lines below index sent[0].
        ASSERT_EQ(sd.countOf(-84), r.same ? 0 : 1) << r.what;
        if (!r.same) {
            EXPECT_EQ(sd.sent[0].context1, 30) << r.what;
            // The message carries the type the plan wanted, not the one found: the row with a
            // DVD-R plan and a CD-R disc expects 5, not 1.
            EXPECT_EQ(sd.sent[0].values["DT"], r.workingType) << r.what;
        }
    }
}

TEST_F(PlannedDisc, WithoutADiscTypeObjectTheAnswerIsNoWithoutAMessage)
{
    // Two identical erasable discs, which would otherwise match, so the refusals below come from
    // the type object missing first on one side and then on the other.
    LayoutDisc working(kDvdPlusRw, {{kModeOne}});
    LayoutDisc disc(kDvdPlusRw, {{kModeOne}});
    writetest::StatusRecorder sd;
    disc.typed = false;
    EXPECT_FALSE(orbx::IsPlannedDisc(&working, &disc, &sd));
    working.typed = false;
    disc.typed = true;
    EXPECT_FALSE(orbx::IsPlannedDisc(&working, &disc, &sd));
    EXPECT_TRUE(sd.sent.empty());
}

class VerifyPass : public WithManager {
protected:
    void SetUp() override
    {
        WithManager::SetUp();
        image = new writetest::FragmentImage;
        // The comparison works from the verifiers, so the fragment list is closed empty.
        image->EndFragments();
    }
    void TearDown() override
    {
        image->Release();
        WithManager::TearDown();
    }
    // An entry comparing `expected` with the disc from block `start` on.
    void expect(std::int64_t start, const Bytes& expected, double weight)
    {
        // The stream refers to these bytes, so they are kept for the life of the fixture. A
        // deque's push_back leaves existing elements in place, so the streams of earlier entries
        // remain valid; a vector could move them.
        expectations.push_back(expected);
        auto stream = orbx::Ref<orbx::IBlockReadStream>::adopt(new MemoryBlockStream(expectations.back(), 1));
        auto entry = orbx::Ref<orbx::IDiscImageVerifier>::adopt(
            new orbx::CDiscImageVerifier_Impl(start, stream.get(), 4, weight, nullptr));
        image->AddVerifier(entry.get());
    }
    bool run(LayoutDisc& disc)
    {
        // Closes the verifier list, so run() comes after the last expect().
        image->EndVerifiers();
        return orbx::CompareVerificationEntries(image, &disc, &sd);
    }

    writetest::FragmentImage* image = nullptr;
    std::deque<Bytes> expectations;
    writetest::StatusRecorder sd;
};

TEST_F(VerifyPass, EqualDataPassAndProgressRunsToAHundredOverTheWeights)
{
    LayoutDisc disc(kDvdPlusRw, {{kModeOne}});
    disc.medium = writetest::patternBlocks(2000, kBlock, 1);
    // The two entries cover blocks 0 to 599 and 1000 to 1999; the 400 blocks between them belong
    // to no entry. The weights add up to 1, which is what brings the progress to 100.
    expect(0, Bytes(disc.medium.begin(), disc.medium.begin() + 600 * kBlock), 0.25);
    expect(1000, Bytes(disc.medium.begin() + 1000 * kBlock, disc.medium.end()), 0.75);
    sd.abortChannel = 2;
    EXPECT_TRUE(run(disc));
    EXPECT_EQ(disc.modes, (std::vector<std::int32_t>{4, 4})) << "each entry's read mode";
    EXPECT_TRUE(sd.errors().empty());
    ASSERT_FALSE(sd.progress.empty());
    // Below the lowest possible value, so a first report of 0 would pass too. The value carries
    // over from one entry to the next: progress must not fall back when the second entry starts.
    std::int32_t last = -1;
    for (const auto& [channel, value] : sd.progress) {
        EXPECT_EQ(channel, 2);
        EXPECT_GE(value, last);
        last = value;
    }
    EXPECT_EQ(last, 100);
    // 600 blocks in pieces of 256: the first entry's share after each piece.
    EXPECT_EQ(sd.progress[0].second, 10);
    // After the first piece the share is 256 / 600 * 25 = 10.67, reported as 10. The third piece
    // holds the remaining 88 blocks and completes the entry's 25.
    EXPECT_EQ(sd.progress[2].second, 25);
    EXPECT_GT(sd.polls, 0) << "the abort is asked after each piece";
}

TEST_F(VerifyPass, ADifferenceIsReportedAtTheFirstBlockOfItsPiece)
{
    // Pieces are counted from the entry's start, not from the start of the disc: lba = start +
    // changedBlock / 256 * 256. With start 40 and block 511 that is 40 + 256 = 296, although the
    // changed block itself is at 551.
    struct Row {
        const char* what;
        std::int64_t start;
        std::uint64_t changedBlock;  // relative to the entry
        std::int32_t lba;
    } rows[] = {
        {"third piece", 100, 2 * 256 + 7, 100 + 512},
        {"first block", 0, 0, 0},
        {"last block of the second piece", 40, 511, 40 + 256},
    };
    for (const Row& r : rows) {
        LayoutDisc disc(kDvdPlusRw, {{kModeOne}});
        disc.medium = writetest::patternBlocks(1000, kBlock, 2);
        // A fresh image for each row, because ending the verifiers closes the list.
        writetest::FragmentImage* entries = new writetest::FragmentImage;
        entries->EndFragments();
        // Copied before the medium is altered below, or both sides would hold the change. It is
        // declared ahead of the stream so that it is destroyed after it.
        Bytes expected(disc.medium.begin() + r.start * kBlock, disc.medium.begin() + (r.start + 800) * kBlock);
        auto stream = orbx::Ref<orbx::IBlockReadStream>::adopt(new MemoryBlockStream(expected, 1));
        auto entry = orbx::Ref<orbx::IDiscImageVerifier>::adopt(
            new orbx::CDiscImageVerifier_Impl(r.start, stream.get(), 4, 1.0, nullptr));
        entries->AddVerifier(entry.get());
        entries->EndVerifiers();
        // XOR with a nonzero value changes the byte whatever it held, so the difference does not
        // depend on the pattern.
        disc.medium[(r.start + r.changedBlock) * kBlock + 100] ^= 0x5A;
        writetest::StatusRecorder status;
        EXPECT_FALSE(orbx::CompareVerificationEntries(entries, &disc, &status)) << r.what;
        // One changed byte gives exactly one message; firstError() below needs it to exist.
        ASSERT_EQ(status.errors(), (std::vector<std::int32_t>{-87})) << r.what;
        EXPECT_EQ(status.firstError()->values.at("LBA"), r.lba) << r.what;
        EXPECT_EQ(status.firstError()->context1, 1) << r.what;
        EXPECT_EQ(ORBX_GetLastError(), -87);
        entries->Release();
    }
}

TEST_F(VerifyPass, AnEntryPastTheDiscsDataIsComparedWithZeros)
{
    LayoutDisc disc(kDvdPlusRw, {{kModeOne}});
    disc.medium = writetest::patternBlocks(300, kBlock, 3);
    // 200 blocks from the disc (100 to 299), then 200 that lie past its end.
    Bytes zeros(disc.medium.begin() + 100 * kBlock, disc.medium.end());
    zeros.resize(400 * kBlock, 0);
    expect(100, zeros, 0.5);
    Bytes nonzero(disc.medium.begin() + 100 * kBlock, disc.medium.end());
    // Filled with ones, the entry first differs at its block 200. That lies in its first piece,
    // blocks 0 to 255, so the address reported is the entry's start, 100.
    nonzero.resize(400 * kBlock, 1);
    expect(100, nonzero, 0.5);
    EXPECT_FALSE(run(disc));
    ASSERT_EQ(sd.errors(), (std::vector<std::int32_t>{-87})) << "a difference, not a read error";
    EXPECT_EQ(sd.firstError()->values.at("LBA"), 100) << "the piece holding the zeros";
}

TEST_F(VerifyPass, AnAbortEndsThePass)
{
    LayoutDisc disc(kDvdPlusRw, {{kModeOne}});
    disc.medium = writetest::patternBlocks(1000, kBlock, 4);
    expect(0, disc.medium, 1.0);
    sd.abortChannel = 2;
    // The data are equal and make four pieces, so the failure can only come from the abort. The
    // poll count of 2 below shows that the pass stops there and does not go on to the remaining
    // pieces.
    sd.abortAtPoll = 2;
    EXPECT_FALSE(run(disc));
    EXPECT_EQ(sd.errors(), (std::vector<std::int32_t>{-56}));
    EXPECT_EQ(sd.polls, 2);
}

// An audio or video session has no entry: a pass that compared nothing is no pass.
TEST_F(VerifyPass, AnImageWithNothingToCompareFailsWithItsOwnMessage)
{
    struct Row {
        const char* what;
        bool emptyEntry;
    } rows[] = {{"no entries", false}, {"an entry of no bytes", true}};
    for (const Row& r : rows) {
        LayoutDisc disc(kDvdPlusRw, {{kModeOne}});
        disc.medium = writetest::patternBlocks(16, kBlock, 1);
        writetest::FragmentImage* entries = new writetest::FragmentImage;
        entries->EndFragments();
        // Outlives the stream made from it below. Zero blocks give the pass nothing to compare, so
        // an entry over them must end like an image without entries.
        Bytes none;
        if (r.emptyEntry) {
            auto stream = orbx::Ref<orbx::IBlockReadStream>::adopt(new MemoryBlockStream(none, 1));
            auto entry = orbx::Ref<orbx::IDiscImageVerifier>::adopt(
                new orbx::CDiscImageVerifier_Impl(0, stream.get(), 4, 1.0, nullptr));
            entries->AddVerifier(entry.get());
        }
        entries->EndVerifiers();
        writetest::StatusRecorder status;
        EXPECT_FALSE(orbx::CompareVerificationEntries(entries, &disc, &status)) << r.what;
        EXPECT_EQ(status.errors(), (std::vector<std::int32_t>{-121})) << r.what;
        EXPECT_EQ(status.firstError()->context1, 1) << r.what;
        EXPECT_EQ(ORBX_GetLastError(), -121) << r.what;
        entries->Release();
    }
}

// --- Through the writer ------------------------------------------------------------------

// A drive whose status device is the test's and which keeps the read options it is given.
class VerifyDrive final : public orbxtest::CDWriterStub {
public:
    explicit VerifyDrive(orbx::IStatusDevice* sd) : CDWriterStub(WriterCaps{}), sd_(sd) {}
    bool QueryInterface(std::int32_t n, void** out) override
    {
        // Messages the verification sends through the drive reach the test's recorder this way,
        // apart from those sent to the writer's own status device.
        if (n == orbx::iid::StatusDevice)
            return sd_->QueryInterface(n, out);
        return CDWriterStub::QueryInterface(n, out);
    }
    bool GetReadOptions(std::int32_t, ReadOptions* out) override
    {
        // Nonzero values that differ from each other, so a test can tell which field the writer
        // changed and which it passed back.
        out->speedFactor = 12;
        out->jitterOverlap = 3;
        return true;
    }
    bool SetReadOptions(std::int32_t type, const ReadOptions* options) override
    {
        stored.push_back({type, *options});
        return true;
    }
    std::vector<std::pair<std::int32_t, ReadOptions>> stored;

private:
    // Held without a reference: the status device must outlive the drive.
    orbx::IStatusDevice* sd_;
};

class WriterVerify : public WithManager {
protected:
    void SetUp() override
    {
        WithManager::SetUp();
        writer = orbx::Ref<orbx::CDiscWriter_Impl>::adopt(new orbx::CDiscWriter_Impl());
        options = orbx::Ref<orbx::IOptions>::adopt(orbx::CreateOptions());
        writer->SetOptions(options.get());
        writer->SetStatusDevice(&own);
        image = new writetest::FragmentImage;
        image->EndFragments();
    }
    void TearDown() override
    {
        // The writer goes first, while the image and the manager it works with still exist.
        writer.reset();
        image->Release();
        WithManager::TearDown();
    }
    // The writer's image: one verifier over the first 600 blocks of the medium, or none; its
    // target a DVD+RW planned for writing in place.
    void target(const Bytes& medium, bool verifier = true)
    {
        // A copy, so a test may alter the medium after calling target() and the expectation stays.
        // The medium must hold at least 600 blocks.
        expected = Bytes(medium.begin(), medium.begin() + 600 * kBlock);
        if (verifier) {
            auto stream = orbx::Ref<orbx::IBlockReadStream>::adopt(new MemoryBlockStream(expected, 1));
            auto entry = orbx::Ref<orbx::IDiscImageVerifier>::adopt(
                new orbx::CDiscImageVerifier_Impl(0, stream.get(), 4, 1.0, nullptr));
            image->AddVerifier(entry.get());
        }
        image->EndVerifiers();
        orbx::Ref<orbx::IDiscImage> asImage = orbx::queryAs<orbx::IDiscImage>(image, orbx::iid::DiscImage);
        // The creator has to hold the image before CreateImage below, and the writer needs both
        // creator and target by then.
        creator->image = asImage;
        ASSERT_TRUE(writer->SetCreator(creator.get()));
        writertest::DiscSetup setup;
        setup.type = kDvdPlusRw;
        setup.blank = false;
        working = orbx::Ref<orbx::ICDR>::adopt(new writertest::WriterDisc(setup, log, drive.get()));
        ASSERT_TRUE(writer->SetTarget(working.get(), 0));
        ASSERT_TRUE(writer->CreateImage());
    }

    orbx::Ref<orbx::CDiscWriter_Impl> writer;
    orbx::Ref<orbx::IOptions> options;
    writetest::FragmentImage* image = nullptr;
    Bytes expected;
    // `own` is the writer's status device and receives the refusal of a wrong disc; driveStatus is
    // the drive's and receives the progress and errors of the comparison. Both are declared before
    // `drive`, which keeps a plain pointer to driveStatus.
    writetest::StatusRecorder own, driveStatus;
    orbx::Ref<VerifyDrive> drive = orbx::Ref<VerifyDrive>::adopt(new VerifyDrive(&driveStatus));
    orbx::Ref<writertest::WriterCreator> creator = orbx::Ref<writertest::WriterCreator>::adopt(new writertest::WriterCreator());
    std::shared_ptr<writertest::DiscLog> log = std::make_shared<writertest::DiscLog>();
    orbx::Ref<orbx::ICDR> working;
};

TEST_F(WriterVerify, TheWrittenDiscPassesWithProgressFromZeroToAHundred)
{
    LayoutDisc written(kDvdPlusRw, {{}});
    written.medium = writetest::patternBlocks(1000, kBlock, 6);
    target(written.medium);
    EXPECT_TRUE(writer->IsOriginalDisc(&written));
    EXPECT_TRUE(writer->Verify(&written));
    ASSERT_GE(driveStatus.progress.size(), 3u);
    // The writer's pass reports 0 before a piece is compared; CompareVerificationEntries called
    // directly starts with the share of the first piece.
    EXPECT_EQ(driveStatus.progress.front(), (std::pair<std::int32_t, std::int32_t>{2, 0}));
    EXPECT_EQ(driveStatus.progress.back(), (std::pair<std::int32_t, std::int32_t>{2, 100}));
    ASSERT_EQ(drive->stored.size(), 1u) << "the drive reads at its fastest";
    EXPECT_EQ(drive->stored[0].first, kDvdPlusRw);
    // The drive offered 12 and gets 0 back, with the overlap of 3 untouched: the writer reads the
    // record, changes the speed and stores it.
    EXPECT_EQ(drive->stored[0].second.speedFactor, 0);
    EXPECT_EQ(drive->stored[0].second.jitterOverlap, 3) << "the rest of the record is kept";
    EXPECT_TRUE(driveStatus.errors().empty());
    EXPECT_TRUE(own.sent.empty());
}

TEST_F(WriterVerify, ADiscWithOneSessionMoreIsNotTheOriginal)
{
    // The data match the image, so the extra session alone is the reason for the refusal.
    LayoutDisc other(kDvdPlusRw, {{}, {}});
    other.medium = writetest::patternBlocks(1000, kBlock, 6);
    target(other.medium);
    EXPECT_FALSE(writer->Verify(&other));
    ASSERT_EQ(own.errors(), (std::vector<std::int32_t>{-84})) << "to the writer's own status device";
    EXPECT_EQ(own.sent[0].context1, 30);
    EXPECT_EQ(ORBX_GetLastError(), -84);
    EXPECT_TRUE(driveStatus.progress.empty()) << "the verification does not start";
    EXPECT_TRUE(drive->stored.empty());
}

TEST_F(WriterVerify, AnImageWithoutVerifiersFailsTheVerificationWithItsOwnMessage)
{
    LayoutDisc written(kDvdPlusRw, {{}});
    written.medium = writetest::patternBlocks(1000, kBlock, 6);
    target(written.medium, false);
    EXPECT_FALSE(writer->Verify(&written));
    EXPECT_EQ(driveStatus.errors(), (std::vector<std::int32_t>{-121})) << "never the difference's -87";
    EXPECT_EQ(ORBX_GetLastError(), -121);
    // The progress is brought to 100 on a failed verification as well, so a display waiting for
    // the end is not left hanging.
    EXPECT_EQ(driveStatus.progress.back(), (std::pair<std::int32_t, std::int32_t>{2, 100}));
}

TEST_F(WriterVerify, AChangedByteFailsTheVerification)
{
    LayoutDisc written(kDvdPlusRw, {{}});
    written.medium = writetest::patternBlocks(1000, kBlock, 6);
    target(written.medium);
    // Changed after target() has copied the expectation. Block 552 lies in the last piece, blocks
    // 512 to 599, hence the LBA of 512 below.
    written.medium[(2 * 256 + 40) * kBlock + 5] ^= 0x80;
    EXPECT_FALSE(writer->Verify(&written));
    ASSERT_EQ(driveStatus.errors(), (std::vector<std::int32_t>{-87}));
    EXPECT_EQ(driveStatus.firstError()->values.at("LBA"), 512);
    EXPECT_EQ(driveStatus.progress.back(), (std::pair<std::int32_t, std::int32_t>{2, 100}));
}

} // namespace
