// Sessions on a disc of a virtual drive as the disc lays them out: the records that recorded
// sessions enter into the layout, tracks created, moved and removed in a session being
// prepared, a session's content set from a stream and its record, and reading a session
// through its tracks or its content.
#include "DiscOnDriveFixture.h"

#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/ICDR.h"
#include "orbx/IDataTrack.h"
#include "orbx/IRawTrack.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"
#include "driver/SessionLayout.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using disctest::Bytes;
using orbx::Ref;

// Track 2 ends at 13400 + 300 = 13700, which leaves 150 blocks before track 3 at 13850. The read
// test further down expects zeros in that gap.
constexpr char kTwoSessions[] = "Medium=CD-R\nStatus=complete\nTracks=3\n"
                                "[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=2000\n"
                                "[Adapter0.Target0.Track2]\nSession=2\nStart=13400\nSize=300\n"
                                "[Adapter0.Target0.Track3]\nSession=2\nStart=13850\nSize=300\nType=audio\n"
                                "BlockSize=2352\n";
constexpr char kBlankCdR[] = "Medium=CD-R\n";

// Fixture for sessions on a virtual drive. A test either calls prepare() for a blank disc with one
// open session, or opens a recorded disc itself and fills the members it needs.
class SessionLayout : public disctest::DiscOnDrive {
protected:
    // The references are dropped here because the members would otherwise live until the fixture
    // is destroyed, which is after the base class has run its TearDown. The session goes before
    // the disc it was made from.
    void TearDown() override
    {
        session.reset();
        disc.reset();
        disctest::DiscOnDrive::TearDown();
    }
    // The disc of a blank CD-R with one session being prepared.
    void prepare()
    {
        open(kBlankCdR);
        disc = Ref<orbx::ICDR>::adopt(create(0));
        ASSERT_TRUE(disc);
        session = Ref<orbx::ISession>::adopt(disc->CreateSession());
        ASSERT_TRUE(session);
    }
    // The caller owns the reference returned and must adopt or release it; null means the track
    // was refused. The interface id has to match the type cast to, as the cast checks nothing.
    orbx::ITrack* track(std::int32_t type)
    {
        return static_cast<orbx::ITrack*>(session->CreateTrack(type, orbx::iid::Track));
    }

    // Both stay empty until prepare() or the test fills them, and some tests use only the disc.
    Ref<orbx::ICDR> disc;
    Ref<orbx::ISession> session;
};

// Places are in blocks, and start does not count the first pregap. With {1, 150, 0, 300, 8} and
// {1, 0, 300, 400, 8}, the second track begins at block 150 + 300 = 450 of the content.
struct Entry {
    std::int32_t type, pregap, start, length, format;
};

// A record of read mode and tracks; control and number as a disc gives them.
orbx::SessionLayoutPtr record(std::int32_t readMode, std::initializer_list<Entry> entries)
{
    orbx::SessionLayoutPtr r = orbx::MakeDefaultLayout(static_cast<std::uint32_t>(entries.size()));
    r->readMode = readMode;
    // This size is right for read modes 0, 2 and 4; the tests here pass 0 and 4.
    r->blockSize = readMode == 4 ? 2048 : 2352;
    std::uint32_t i = 0;
    for (const Entry& e : entries) {
        orbx::SessionTrackEntry& t = r->track(i++);
        // The index was already advanced on the line above, so the number counts from 1: the first
        // entry is number 1. Control 4 marks a data track and 0 an audio track.
        t = {e.type, e.pregap, e.start, e.length, e.format, e.type == 3 ? 0 : 4, std::int32_t(i)};
    }
    return r;
}

// A null layout gives an empty list, so a comparison fails with a readable message instead of
// reading through the null pointer.
std::vector<std::int32_t> typesOf(const orbx::SessionLayout* layout)
{
    std::vector<std::int32_t> types;
    for (std::int32_t i = 0; layout && i < layout->trackCount; ++i)
        types.push_back(layout->track(std::uint32_t(i)).trackMode);
    return types;
}

// The range must lie inside the bytes, as nothing here checks it; the tests compare sizes before
// they cut.
Bytes slice(const Bytes& bytes, std::uint64_t first, std::uint64_t count)
{
    return Bytes(bytes.begin() + std::ptrdiff_t(first), bytes.begin() + std::ptrdiff_t(first + count));
}

// True for no bytes at all, so a check with it says something only once the size is known.
bool allZero(const Bytes& bytes) { return std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return !b; }); }

// Compares the records of two recorded sessions, one with a single mode-1 track and one with an
// audio track added, and then checks that the disc still reports what was read from it.
TEST_F(SessionLayout, RecordedSessionsEnterRecordsInTheirReadModes)
{
    open(kTwoSessions);
    disc = Ref<orbx::ICDR>::adopt(create(0));
    ASSERT_TRUE(disc);
    ASSERT_EQ(disc->GetSessionCount(), 2);
    Ref<orbx::ISession> data = Ref<orbx::ISession>::adopt(disc->GetSession(0));
    Ref<orbx::ISession> mixed = Ref<orbx::ISession>::adopt(disc->GetSession(1));
    // Only mode-1 tracks: user data; an audio track among them: raw sectors.
    const orbx::SessionLayout* first = data->GetLayout();
    const orbx::SessionLayout* second = mixed->GetLayout();
    ASSERT_NE(first, nullptr) << "the attach laid the disc out";
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->readMode, 4);
    EXPECT_EQ(first->blockSize, 2048);
    EXPECT_EQ(second->readMode, 0);
    EXPECT_EQ(second->blockSize, 2352);
    ASSERT_EQ(first->trackCount, 1);
    EXPECT_EQ(first->track(0).start, 0);
    EXPECT_EQ(first->track(0).length, 2000);
    EXPECT_EQ(first->track(0).sectorFormat, 8);
    ASSERT_EQ(second->trackCount, 2);
    EXPECT_EQ(typesOf(second), (std::vector<std::int32_t>{1, 3}));
    // Starts of recorded tracks are places on the disc, not counted from the start of their
    // session.
    EXPECT_EQ(second->track(0).start, 13400);
    // Numbers run on across sessions: the second track of session 2 is number 3 because session 1
    // holds one track.
    EXPECT_EQ(second->track(1).number, 3);
    EXPECT_EQ(second->track(1).sectorFormat, -3);
    // Re-laying the disc out keeps it what it was read as.
    EXPECT_EQ(disc->GetDiscStatus(), 2);
    EXPECT_TRUE(disc->IsFinalized());
    EXPECT_EQ(disc->GetTrackCount(), 3);
}

TEST_F(SessionLayout, TracksCreatedInAPreparedSessionTakeTheirFormatsAndPlaces)
{
    prepare();
    struct Case {
        std::int32_t type, format, message;
    };
    // A track of type 2 begins in format 8 just like one of type 1, and message 29 instead of 28
    // tells them apart. That is why the layout below lists it as type 1 until its format is
    // changed.
    const Case cases[] = {{1, 8, 28}, {3, -3, 27}, {2, 8, 29}};
    std::vector<Ref<orbx::ITrack>> made;
    for (const Case& c : cases) {
        // Setting an error first shows that a successful creation resets it to 0. The messages are
        // cleared each round so that a hit in the search comes from this track.
        ORBX_SetLastError(-1, nullptr);
        seen.all.clear();
        made.push_back(Ref<orbx::ITrack>::adopt(track(c.type)));
        ASSERT_TRUE(made.back()) << c.type;
        EXPECT_EQ(ORBX_GetLastError(), 0) << c.type;
        EXPECT_EQ(made.back()->GetSectorFormat(), c.format) << c.type;
        EXPECT_FALSE(made.back()->IsRecorded());
        EXPECT_NE(seen.find(c.message), nullptr) << c.type;
        ASSERT_NE(seen.find(30), nullptr);
        // The message carries the number of the new track, which equals the count made so far
        // because this is the first session on the disc.
        EXPECT_EQ(seen.find(30)->track, std::int32_t(made.size()));
    }
    // The layout follows the tracks' formats: a mode-2 track is laid out as one once it has
    // a mode-2 format, and its record entry carries the format it is recorded in.
    const orbx::SessionLayout* layout = session->GetLayout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(typesOf(layout), (std::vector<std::int32_t>{1, 3, 1}));
    Ref<orbx::IRawTrack> mode2 = orbx::queryAs<orbx::IRawTrack>(made[2].get(), orbx::iid::RawTrack);
    ASSERT_TRUE(mode2);
    ASSERT_TRUE(mode2->SetSectorFormat(12, false));
    layout = session->GetLayout();
    EXPECT_EQ(typesOf(layout), (std::vector<std::int32_t>{1, 3, 2}));
    // The track was set to format 12, blocks of 2328 bytes, but its entry says 13, blocks of 2336
    // bytes. A change to either number has to keep this step between track and record.
    EXPECT_EQ(layout->track(2).sectorFormat, 13);
    EXPECT_EQ(layout->track(0).sectorFormat, 8);
    EXPECT_EQ(layout->track(1).sectorFormat, -3);
    // An audio track does not change the read mode of a session being prepared, while the recorded
    // session with an audio track gets mode 0.
    EXPECT_EQ(layout->readMode, 4);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(layout->track(i).number, std::int32_t(i + 1));
        EXPECT_EQ(layout->track(i).start, made[i]->GetStart());
        EXPECT_EQ(layout->track(i).length, made[i]->GetLength());
    }
    EXPECT_EQ(layout->track(0).start, 0);
    EXPECT_GE(layout->track(1).start, layout->track(0).start + layout->track(0).length)
        << "each track behind the one before";
    EXPECT_EQ(disc->GetTrackCount(), 3);
    EXPECT_EQ(session->GetTrackCount(), 3);
}

// The limit of 99 counts the tracks of the whole disc. All of them go into the first session, so
// that the refusal in a second, empty session cannot come from a count per session.
TEST_F(SessionLayout, TheNinetyNinthTrackOfTheDiscIsTheLast)
{
    prepare();
    for (int i = 0; i < 99; ++i) {
        orbx::ITrack* t = track(1);
        ASSERT_NE(t, nullptr) << i;
        // This gives up only the caller's reference; the session keeps the track, as the count of
        // 99 below shows.
        t->Release();
    }
    EXPECT_EQ(disc->GetTrackCount(), 99);
    Ref<orbx::ISession> next = Ref<orbx::ISession>::adopt(disc->CreateSession());
    ASSERT_TRUE(next);
    // Cleared so that message -28 must come from the refused call and not from the creations
    // before it.
    seen.all.clear();
    EXPECT_EQ(next->CreateTrack(1, orbx::iid::Track), nullptr);
    EXPECT_EQ(ORBX_GetLastError(), -28);
    ASSERT_NE(seen.find(-28), nullptr);
    EXPECT_EQ(seen.find(-28)->c1, 11);
    EXPECT_EQ(next->GetTrackCount(), 0) << "refused although the session itself is empty";
}

TEST_F(SessionLayout, MovingAndRemovingTracksReordersTheLayout)
{
    prepare();
    // The host's faces of the three tracks, and the session's own.
    orbx::ITrack* a = track(1);
    orbx::ITrack* b = track(3);
    orbx::ITrack* c = track(1);
    ASSERT_TRUE(a && b && c);
    // Lists the session's tracks in their present order. Each reference is released at once, so
    // the pointers serve for comparison only and rely on the session to keep the tracks alive.
    auto order = [&] {
        std::vector<orbx::ITrack*> tracks;
        for (std::int32_t i = 0; i < session->GetTrackCount(); ++i) {
            orbx::ITrack* t = session->GetTrack(i);
            tracks.push_back(t);
            t->Release();
        }
        return tracks;
    };
    // Taken through GetTrack like every later list, because the pointers CreateTrack handed out
    // need not be the same ones.
    const std::vector<orbx::ITrack*> made = order();
    ASSERT_EQ(made.size(), 3u);
    // Moving the first track before the third turns a, b, c into b, a, c, so the types 1, 3, 1
    // become 3, 1, 1.
    ASSERT_TRUE(session->MoveTrackBeforeTrack(a, c));
    EXPECT_EQ(order(), (std::vector<orbx::ITrack*>{made[1], made[0], made[2]}));
    EXPECT_EQ(typesOf(session->GetLayout()), (std::vector<std::int32_t>{3, 1, 1}));
    EXPECT_EQ(b->GetTrackNumber(), 1) << "numbered in their new order";
    EXPECT_EQ(a->GetTrackNumber(), 2);
    // A move before itself succeeds and changes nothing.
    ASSERT_TRUE(session->MoveTrackBeforeTrack(a, a));
    EXPECT_EQ(order(), (std::vector<orbx::ITrack*>{made[1], made[0], made[2]}));
    EXPECT_EQ(ORBX_GetLastError(), 0);

    b->AddRef();  // kept to look at after the removal consumed the caller's reference
    const std::int32_t before = disctest::countOf(b);
    ASSERT_TRUE(session->RemoveTrack(b));
    // Two references go: the caller's, which a successful removal takes over, and the one the
    // session held.
    EXPECT_EQ(disctest::countOf(b), before - 2);
    EXPECT_EQ(b->GetSession(), nullptr) << "the session let the track go";
    EXPECT_EQ(order(), (std::vector<orbx::ITrack*>{made[0], made[2]}));
    EXPECT_EQ(a->GetTrackNumber(), 1);
    // The track let go still answers the number the track now first in the session has:
    // neither a removal nor a move reaches that other track through it.
    EXPECT_FALSE(session->RemoveTrack(b));
    // A refused removal leaves the caller's reference alone, so b can still be used in the move
    // below.
    EXPECT_EQ(ORBX_GetLastError(), -15);
    EXPECT_FALSE(session->MoveTrackBeforeTrack(b, c));
    EXPECT_EQ(ORBX_GetLastError(), -13);
    EXPECT_EQ(order(), (std::vector<orbx::ITrack*>{made[0], made[2]}));
    // This is the reference added before the removal; the one from CreateTrack went with
    // RemoveTrack. Tracks a and c were not removed and still own theirs.
    b->Release();
    a->Release();
    c->Release();
}

TEST_F(SessionLayout, APreparedSessionReadsItsTracksAtTheirPlaces)
{
    prepare();
    // 5000 bytes fill two blocks of 2048 and 904 bytes of a third, so the last 1144 bytes of that
    // block have to read as zeros.
    const Bytes data = disctest::patternBlocks(5000, 1);
    Ref<orbx::IReadStream> bytes = disctest::bytesOver(data);
    auto* first = static_cast<orbx::IDataTrack*>(session->CreateTrack(1, orbx::iid::DataTrack));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->AttachData(bytes.get()));
    // A track without data reads as zeros over its length instead of leaving a hole.
    orbx::ITrack* empty = track(3);
    ASSERT_NE(empty, nullptr);

    Ref<orbx::IBlockReadStream> blocks = Ref<orbx::IBlockReadStream>::adopt(session->CreateBlockReadStream(4));
    ASSERT_TRUE(blocks);
    EXPECT_EQ(blocks->GetBlockSize(), 2048u);
    // The session starts before its first track, by the length of the first pregap. Block offsets
    // in the stream are therefore a track's start minus the session's start.
    const std::int64_t start = session->GetStart();
    const std::int64_t end = empty->GetStart() + empty->GetLength();
    EXPECT_EQ(std::int64_t(blocks->GetBlockCount()), end - start);
    const Bytes all = disctest::readAll(blocks.get(), 64);
    ASSERT_EQ(std::int64_t(all.size()), (end - start) * 2048);
    const std::uint64_t at = std::uint64_t(first->GetStart() - start) * 2048;
    EXPECT_TRUE(allZero(slice(all, 0, at))) << "the first pregap";
    EXPECT_EQ(slice(all, at, data.size()), data);
    EXPECT_TRUE(allZero(slice(all, at + data.size(), all.size() - at - data.size())))
        << "the data's last block, the gap and the empty audio track";

    Ref<orbx::IReadStream> stream = Ref<orbx::IReadStream>::adopt(session->CreateReadStream(4));
    ASSERT_TRUE(stream);
    EXPECT_EQ(disctest::readAll(stream.get()), all);
    Ref<orbx::IBlockReadStream> raw = Ref<orbx::IBlockReadStream>::adopt(session->CreateBlockReadStream(0));
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->GetBlockSize(), 2352u);
    // The read mode changes the size of the blocks but not their number, as both streams cover the
    // same stretch of the disc.
    EXPECT_EQ(raw->GetBlockCount(), blocks->GetBlockCount());
    first->Release();
    empty->Release();
}

TEST_F(SessionLayout, ContentSetFromAStreamLaysTheSessionOutByItsRecordForGood)
{
    prepare();
    // The first pregap, then two mode-1 tracks, the second right behind the first.
    const auto given = record(4, {{1, 150, 0, 300, 8}, {1, 0, 300, 400, 8}});
    // 150 blocks of pregap, 300 of the first track and 400 of the second.
    const Bytes data = disctest::patternBlocks(850, 2048);
    Ref<orbx::IReadStream> bytes = disctest::bytesOver(data);
    ASSERT_TRUE(session->SetContent(bytes.get(), given.get()));
    ASSERT_EQ(session->GetTrackCount(), 2);
    // Asks the session for its record on each call, so the same checks can run again after a
    // re-layout.
    auto entriesAsGiven = [&] {
        const orbx::SessionLayout* layout = session->GetLayout();
        ASSERT_NE(layout, nullptr);
        ASSERT_EQ(layout->trackCount, 2);
        EXPECT_EQ(layout->readMode, 4);
        EXPECT_EQ(layout->track(1).start, 300);
        EXPECT_EQ(layout->track(1).length, 400);
        EXPECT_EQ(layout->track(1).pregap, 0);
    };
    entriesAsGiven();
    for (std::int32_t i = 0; i < 2; ++i) {
        Ref<orbx::ITrack> t = Ref<orbx::ITrack>::adopt(session->GetTrack(i));
        Ref<orbx::IReadStream> content = Ref<orbx::IReadStream>::adopt(t->GetReadStream());
        ASSERT_TRUE(content) << i;
        // The tracks begin at 0 and 300 in the record, and the pregap of 150 in front moves them
        // to blocks 150 and 450 of the content.
        const std::uint64_t from = (i == 0 ? 150 : 450) * 2048ull, count = (i == 0 ? 300 : 400) * 2048ull;
        EXPECT_EQ(disctest::readAll(content.get()), slice(data, from, count)) << i;
        EXPECT_EQ(t->GetSectorFormat(), 8);
    }
    Ref<orbx::IBlockReadStream> whole = Ref<orbx::IBlockReadStream>::adopt(session->CreateBlockReadStream(4));
    ASSERT_TRUE(whole);
    const Bytes read = disctest::readAll(whole.get(), 50);
    ASSERT_EQ(read.size(), data.size());
    // The stream handed in has pattern blocks in this place, but content set through SetContent
    // comes back with an empty first pregap. SetBlockContent, tested below, gives its pregap
    // blocks back as they were.
    EXPECT_TRUE(allZero(slice(read, 0, 150 * 2048))) << "the pregap in front of the first track";
    EXPECT_EQ(slice(read, 150 * 2048, 700 * 2048), slice(data, 150 * 2048, 700 * 2048));

    // Any later re-layout keeps the record's places: a session laid out by the model would
    // have moved the second track behind a pregap of its own.
    ASSERT_TRUE(session->SetRawStream(nullptr));
    entriesAsGiven();
    EXPECT_EQ(session->GetTrackCount(), 2);
    // The refusal must also leave the session as it was, with two tracks.
    EXPECT_EQ(session->CreateTrack(1, orbx::iid::Track), nullptr) << "the record has no place for it";
    EXPECT_EQ(session->GetTrackCount(), 2);
}

// The disc puts the first pregap at 150 blocks whatever the record says: content laid out
// for a longer pregap loses the blocks in excess (225: 75 blocks), content for a shorter one
// is preceded by zero blocks (100: 50 blocks), so that the track's blocks stay at its start.
class SessionContentFit : public SessionLayout, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(SessionContentFit, ContentIsFittedToTheFirstPregapTheDiscGives)
{
    const std::int32_t pregap = GetParam();
    prepare();
    const auto given = record(4, {{1, pregap, 0, 300, 8}});
    const Bytes data = disctest::patternBlocks(std::uint64_t(pregap) + 300, 2048);
    // The track's blocks lie behind the pregap of the record: for 225 they are blocks 225 to 524
    // of the content, and they have to appear at 150 to 449 of the session.
    const Bytes trackBlocks = slice(data, std::uint64_t(pregap) * 2048, 300 * 2048);
    Ref<orbx::IReadStream> bytes = disctest::bytesOver(data);
    ASSERT_TRUE(session->SetContent(bytes.get(), given.get()));
    ASSERT_EQ(session->GetLayout()->track(0).pregap, 150);
    Ref<orbx::IBlockReadStream> whole = Ref<orbx::IBlockReadStream>::adopt(session->CreateBlockReadStream(4));
    ASSERT_TRUE(whole);
    // 150 + 300 blocks, whatever pregap the content was made for.
    EXPECT_EQ(whole->GetBlockCount(), 450u);
    const Bytes read = disctest::readAll(whole.get(), 50);
    EXPECT_EQ(slice(read, 150 * 2048, 300 * 2048), trackBlocks);
    Ref<orbx::ITrack> t = Ref<orbx::ITrack>::adopt(session->GetTrack(0));
    Ref<orbx::IReadStream> content = Ref<orbx::IReadStream>::adopt(t->GetReadStream());
    // The track's own stream has to skip the record's pregap, not the disc's 150 blocks. With 225,
    // a cut at 150 would begin 75 blocks too early.
    EXPECT_EQ(disctest::readAll(content.get()), trackBlocks) << "the track cut from the content as given";
}

// 150 is the case in which nothing needs fitting.
INSTANTIATE_TEST_SUITE_P(FirstPregaps, SessionContentFit, ::testing::Values(225, 100, 150));

TEST_F(SessionLayout, BlockContentIsTheSessionsOwnStream)
{
    prepare();
    const auto given = record(0, {{3, 150, 0, 300, -3}});
    const Bytes data = disctest::patternBlocks(450, 2352);
    const Bytes userBlocks = disctest::patternBlocks(450, 2048);
    // The record is in read mode 0, which needs blocks of 2352 bytes, so blocks of 2048 do not
    // match it.
    Ref<orbx::IBlockReadStream> wrong = disctest::blocksOver(userBlocks, 2048);
    ORBX_SetLastError(0, nullptr);
    EXPECT_FALSE(session->SetBlockContent(wrong.get(), given.get())) << "blocks of another read mode";
    // A refused stream must not leave a track from the record behind.
    EXPECT_EQ(session->GetTrackCount(), 0);
    EXPECT_FALSE(session->SetBlockContent(nullptr, given.get()));

    Ref<orbx::IBlockReadStream> blocks = disctest::blocksOver(data, 2352);
    ASSERT_TRUE(session->SetBlockContent(blocks.get(), given.get()));
    ASSERT_EQ(session->GetTrackCount(), 1);
    Ref<orbx::IBlockReadStream> whole = Ref<orbx::IBlockReadStream>::adopt(session->CreateBlockReadStream(0));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->GetBlockSize(), 2352u);
    // All 450 blocks come back unchanged, including the 150 of the pregap.
    EXPECT_EQ(disctest::readAll(whole.get(), 64), data);
    Ref<orbx::ITrack> audio = Ref<orbx::ITrack>::adopt(session->GetTrack(0));
    EXPECT_TRUE(audio->IsAudio());
    EXPECT_EQ(audio->GetSectorFormat(), -3);
    Ref<orbx::IReadStream> content = Ref<orbx::IReadStream>::adopt(audio->GetReadStream());
    EXPECT_EQ(disctest::readAll(content.get()), slice(data, 150 * 2352, 300 * 2352));
}

TEST_F(SessionLayout, ARecordedSessionReadsInUserDataOrRawSectors)
{
    open(kTwoSessions);
    disc = Ref<orbx::ICDR>::adopt(create(0));
    ASSERT_TRUE(disc);
    Ref<orbx::ISession> mixed = Ref<orbx::ISession>::adopt(disc->GetSession(1));
    // User data: the audio track reads as zeros, the mode-1 track as its blocks; the
    // blocks between the two tracks' areas as zeros.
    Ref<orbx::IBlockReadStream> user = Ref<orbx::IBlockReadStream>::adopt(mixed->CreateBlockReadStream(4));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->GetBlockSize(), 2048u);
    const std::int64_t start = mixed->GetStart();
    Ref<orbx::ITrack> data = Ref<orbx::ITrack>::adopt(mixed->GetTrack(0));
    Ref<orbx::ITrack> audio = Ref<orbx::ITrack>::adopt(mixed->GetTrack(1));
    const std::int64_t end = audio->GetStart() + audio->GetLength();
    ASSERT_EQ(std::int64_t(user->GetBlockCount()), end - start);
    const Bytes all = disctest::readAll(user.get(), 100);
    Ref<orbx::IReadStream> dataBytes = Ref<orbx::IReadStream>::adopt(data->GetReadStream());
    // The expected bytes come from the track's own stream, so the comparison shows that the
    // session puts them in the right place.
    const Bytes expected = disctest::readAll(dataBytes.get());
    const std::uint64_t at = std::uint64_t(data->GetStart() - start) * 2048;
    EXPECT_TRUE(allZero(slice(all, 0, at)));
    EXPECT_EQ(slice(all, at, expected.size()), expected);
    // This covers the 150 blocks between the tracks and the 300 of the audio track, which has no
    // user data to give.
    EXPECT_TRUE(allZero(slice(all, at + expected.size(), all.size() - at - expected.size())));
    EXPECT_EQ(data->GetSectorFormat(), 8) << "the formats are back after the read";

    Ref<orbx::IBlockReadStream> raw = Ref<orbx::IBlockReadStream>::adopt(mixed->CreateBlockReadStream(0));
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->GetBlockSize(), 2352u);
    EXPECT_EQ(raw->GetBlockCount(), user->GetBlockCount());
}

// One session of a mode-1, a mode-2 (form 2) and an audio track on a pressed CD.
constexpr char kThreeKinds[] = "Medium=CD-ROM\nStatus=complete\nTracks=3\n"
                               "[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=300\n"
                               "[Adapter0.Target0.Track2]\nSession=1\nStart=525\nSize=300\nType=mode2\nForm=2\n"
                               "BlockSize=2324\n"
                               "[Adapter0.Target0.Track3]\nSession=1\nStart=975\nSize=300\nType=audio\n"
                               "BlockSize=2352\n";

// With a single session, a re-layout during the read touches the whole disc. The test reads the
// session and then checks that formats, places and disc status are as before.
TEST_F(SessionLayout, ReadingTheOnlySessionKeepsTheDiscLaidOut)
{
    open(kThreeKinds);
    disc = Ref<orbx::ICDR>::adopt(create(0));
    ASSERT_TRUE(disc);
    ASSERT_EQ(disc->GetSessionCount(), 1);
    session = Ref<orbx::ISession>::adopt(disc->GetSession(0));
    ASSERT_EQ(session->GetTrackCount(), 3);
    Ref<orbx::ITrack> data = Ref<orbx::ITrack>::adopt(session->GetTrack(0));
    Ref<orbx::ITrack> mode2 = Ref<orbx::ITrack>::adopt(session->GetTrack(1));
    Ref<orbx::ITrack> audio = Ref<orbx::ITrack>::adopt(session->GetTrack(2));
    ASSERT_EQ(mode2->GetTrackType(), 2);
    ASSERT_EQ(mode2->GetSectorFormat(), 12);

    // A mode-2 track is read whole behind its header for the moment of the read, which
    // re-lays the disc out while the session builds its stream.
    Ref<orbx::IBlockReadStream> user = Ref<orbx::IBlockReadStream>::adopt(session->CreateBlockReadStream(4));
    ASSERT_TRUE(user);
    const Bytes all = disctest::readAll(user.get(), 100);
    const std::int64_t start = session->GetStart();
    ASSERT_EQ(std::int64_t(all.size()), (audio->GetStart() + audio->GetLength() - start) * 2048);
    Ref<orbx::IReadStream> dataBytes = Ref<orbx::IReadStream>::adopt(data->GetReadStream());
    const Bytes expected = disctest::readAll(dataBytes.get());
    // Checked first because an empty stream would equal an empty slice and let the comparison
    // below pass.
    ASSERT_EQ(expected.size(), 300u * 2048);
    EXPECT_EQ(slice(all, std::uint64_t(data->GetStart() - start) * 2048, expected.size()), expected);
    const std::uint64_t behind = std::uint64_t(data->GetStart() - start) * 2048 + expected.size();
    EXPECT_TRUE(allZero(slice(all, behind, all.size() - behind))) << "the mode-2 and the audio track as zeros";

    EXPECT_EQ(mode2->GetSectorFormat(), 12) << "its format is back";
    // Start and length are those of the drive's description, so the change of format during the
    // read has not moved the track.
    EXPECT_EQ(mode2->GetStart(), 525);
    EXPECT_EQ(mode2->GetLength(), 300);
    EXPECT_EQ(disc->GetDiscStatus(), 2) << "the model still holds the disc";
    EXPECT_EQ(disc->GetTrackCount(), 3);
    const orbx::SessionLayout* layout = session->GetLayout();
    ASSERT_NE(layout, nullptr);
    // The session holds more than mode-1 tracks, so its record is in raw sectors, although it was
    // just read as user data.
    EXPECT_EQ(layout->readMode, 0);
    ASSERT_EQ(layout->trackCount, 3);
    // The entry holds 13 while the track itself answers 12, the same step as for a track in a
    // prepared session.
    EXPECT_EQ(layout->track(1).sectorFormat, 13);
    // 525 + 300 blocks of the mode-2 track and 150 blocks between the two.
    EXPECT_EQ(layout->track(2).start, 975);
}

} // namespace
