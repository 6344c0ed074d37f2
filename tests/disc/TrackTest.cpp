// The track on its own: its values from a structure of rows, its views, the data attached to a
// track made for writing, its sector formats, what a failed block read does near its end, the
// random-access faces before the area exists, and a track whose disc dropped it.
#include "TrackTestSupport.h"

#include "orbx/IAudioTrack.h"
#include "orbx/IDataTrack.h"
#include "orbx/IRawTrack.h"
#include "orbx/ISession.h"
#include "orbx/MessageId.h"
#include "orbx/Ref.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace {

using disctest::Bytes;
using orbx::Ref;
using namespace tracktest;

// The defaulted comparison looks at all three fields, so one EXPECT_EQ checks a whole time.
struct Msf {
    std::uint32_t m, s, f;
    bool operator==(const Msf&) const = default;
};

// Each test describes its disc as rows and asks for one track of it. A row reads start, length,
// kind, control, session, post-gap, pre-gap, and the later fields may be left out. The drive is a
// stub that records messages, so these tests can check what was reported as well as what was
// returned.
class Track : public ::testing::Test {
protected:
    // The last error outlives a call, so it is cleared to keep an error left by an earlier test
    // out of this one's checks.
    void SetUp() override { ORBX_SetLastError(0, nullptr); }
    // The reference makeTrack returns is adopted, not added to, so a fresh track has a count of 1,
    // which the counting tests rely on. The rows go in by address: keep them in a named variable
    // declared before the track, so that they outlive it.
    Ref<orbx::CRawTrack_Impl> track(Rows& rows, std::int32_t index = 0, bool forWriting = false)
    {
        return Ref<orbx::CRawTrack_Impl>::adopt(makeTrack(&disc, &rows, index, forWriting));
    }
    // Must stay declared before disc, which is built from this drive's internal face and is
    // destroyed before it.
    TalkingDrive drive;
    TrackDisc disc{drive.internalFace()};
};

TEST_F(Track, LengthAndStartAsMinutesSecondsFrames)
{
    struct Case {
        std::int64_t start, length, postgap;
        Msf startMsf, lengthMsf;
    };
    // There are 75 frames to a second, and a start is counted from 150 frames before block 0: 4350
    // + 150 = 4500 frames is 1:00:00. A length gets no such offset: 13500 / 75 = 180 seconds is
    // 3:00:00. In the last row the start is -150 + 150 = 0 and the length 150 + 150 post-gap = 300
    // frames, or 4 seconds.
    const Case cases[] = {
        {4350, 13500, 0, {1, 0, 0}, {3, 0, 0}},
        {0, 300, 0, {0, 2, 0}, {0, 4, 0}},
        {-150, 150, 150, {0, 0, 0}, {0, 4, 0}},  // the post-gap counts in the length
    };
    for (const Case& c : cases) {
        Rows rows{{c.start, c.length, 1, 4, 1, c.postgap}};
        auto t = track(rows);
        Msf start{}, length{};
        t->GetStartMSF(&start.m, &start.s, &start.f);
        t->GetLengthMSF(&length.m, &length.s, &length.f);
        EXPECT_EQ(start, c.startMsf) << c.start;
        EXPECT_EQ(length, c.lengthMsf) << c.length;
        EXPECT_EQ(t->GetLength(), c.length + c.postgap);
    }
}

TEST_F(Track, TheControlFieldChoosesTheViews)
{
    struct Case {
        std::int32_t control;
        bool audio, data;
        std::int32_t channels;
        bool preEmphasis;
    };
    // Bit 0 means pre-emphasis, bit 2 data and bit 3 four channels. Control 12 sets both the data
    // and the four-channel bit, and such a track is neither audio nor data, so it offers neither
    // view. Channels and pre-emphasis are compared on the audio view alone; in the rows without
    // one they have no effect.
    const Case cases[] = {
        {0, true, false, 2, false}, {1, true, false, 2, true}, {4, false, true, 2, false},
        {8, true, false, 4, false}, {9, true, false, 4, true}, {12, false, false, 4, false},
    };
    for (const Case& c : cases) {
        Rows rows{{0, 100, 1, c.control}};
        auto t = track(rows);
        SCOPED_TRACE(c.control);
        EXPECT_EQ(t->IsAudio(), c.audio);
        EXPECT_EQ(t->IsData(), c.data);
        // Starts as a non-null value so that a refused query is seen to write null, not just to
        // leave the pointer alone.
        void* view = reinterpret_cast<void*>(1);
        EXPECT_EQ(t->QueryInterface(orbx::iid::DataTrack, &view), c.data);
        EXPECT_EQ(view != nullptr, c.data);
        if (view)
            static_cast<orbx::IDataTrack*>(view)->Release();
        // The pointer may still hold the data view released above. A refused query has to
        // overwrite it with null, or the block below would call through it.
        EXPECT_EQ(t->QueryInterface(orbx::iid::AudioTrack, &view), c.audio);
        if (view) {
            auto* audio = static_cast<orbx::IAudioTrack*>(view);
            EXPECT_EQ(audio->GetChannelCount(), c.channels);
            EXPECT_EQ(audio->HasPreEmphasis(), c.preEmphasis);
            audio->Release();
        }
        // The raw view is there for each control value, even 12, which has no other view of its
        // data.
        ASSERT_TRUE(t->QueryInterface(orbx::iid::RawTrack, &view));
        static_cast<orbx::IRawTrack*>(view)->Release();
    }
}

TEST_F(Track, EveryTableAnswersTheSameNumbersOnOneCount)
{
    Rows rows{{0, 100, 3, 0}};
    auto t = track(rows);
    void* p = nullptr;
    ASSERT_TRUE(t->QueryInterface(orbx::iid::RAArea, &p));
    auto* area = static_cast<orbx::IRAArea*>(p);
    void* q = nullptr;
    ASSERT_TRUE(area->QueryInterface(orbx::iid::Track, &q));
    // The Track id hands out the IDataTrack table, also for this audio track, so the address is
    // compared after a cast to that very base.
    EXPECT_EQ(q, static_cast<void*>(static_cast<orbx::IDataTrack*>(t.get())));
    void* disc = nullptr;
    ASSERT_TRUE(static_cast<orbx::ITrack*>(q)->QueryInterface(169, &disc));
    void* disc166 = nullptr;
    ASSERT_TRUE(area->QueryInterface(166, &disc166));
    EXPECT_EQ(disc, disc166);
    // The test's own reference plus area, q, disc and disc166 make 5: the disc faces handed out by
    // a track count on the track itself.
    EXPECT_EQ(disctest::countOf(static_cast<orbx::IDataTrack*>(t.get())), 5);
    area->Release();
    static_cast<orbx::ITrack*>(q)->Release();
    // A void pointer must be cast back to the type it was handed out as, here IRADisc, before
    // going on to a base; a direct cast to IDisc could pick the wrong table.
    static_cast<orbx::IDisc*>(static_cast<orbx::IRADisc*>(disc))->Release();
    static_cast<orbx::IDisc*>(static_cast<orbx::IRADisc*>(disc166))->Release();
    EXPECT_EQ(disctest::countOf(static_cast<orbx::IDataTrack*>(t.get())), 1);
    // p still holds the released area, so the null below shows that an unknown id clears the
    // output.
    EXPECT_FALSE(t->QueryInterface(9999, &p));
    EXPECT_EQ(p, nullptr);
}

// 2048-byte blocks on a track made for writing.
class WritableTrack : public Track {
protected:
    // The format is set before any data is attached because the block size follows from it: format
    // 8 gives the 2048 bytes on which the expected counts are based.
    Ref<orbx::CRawTrack_Impl> writable(Rows& rows)
    {
        auto t = track(rows, 0, true);
        EXPECT_TRUE(t->SetSectorFormat(8, false));
        return t;
    }
    std::vector<const Message*> attached() { return drive.recorder.withId(64); }
};

TEST_F(WritableTrack, DataIsCountedInWholeBlocksAndPaddedToTheTracksLength)
{
    struct Case {
        std::size_t bytes;
        std::int64_t length;
        std::uint64_t streamBytes, blocks;
        bool streamIsData;
    };
    // Data is padded only when it fills fewer blocks than the track has. 5000 bytes need 3 blocks,
    // so a track of 2 gets the caller's stream unchanged. In a track of 5 the 2 missing blocks are
    // added: 5000 + 2 * 2048 = 9096 bytes. The partly filled block is not rounded up in the byte
    // stream, yet 9096 bytes still count as 5 blocks. 4096 bytes in a track of 10 give 4096 + 8 *
    // 2048 = 20480.
    const Case cases[] = {
        {5000, 2, 5000, 3, true}, {5000, 5, 9096, 5, false}, {4097, 1, 4097, 3, true}, {4096, 10, 20480, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Rows rows{{0, c.length}};
        auto t = writable(rows);
        const Bytes data = disctest::patternBlocks(1, c.bytes);
        auto stream = disctest::bytesOver(data);
        drive.recorder.messages.clear();
        ASSERT_TRUE(t->AttachData(stream.get()));
        auto read = Ref<orbx::IReadStream>::adopt(t->GetReadStream());
        auto blocks = Ref<orbx::IBlockReadStream>::adopt(t->GetBlockReadStream());
        ASSERT_TRUE(read && blocks);
        EXPECT_EQ(read.get() == stream.get(), c.streamIsData);
        EXPECT_EQ(read->GetSize(), c.streamBytes);
        EXPECT_EQ(blocks->GetBlockCount(), c.blocks);
        EXPECT_EQ(t->GetBlockSize(), 2048);
        ASSERT_EQ(attached().size(), 1u);
        // The message gives the size after padding, not the size of the data passed in.
        EXPECT_EQ(attached()[0]->values.at("BYTES"), std::int32_t(c.streamBytes));
        EXPECT_EQ(attached()[0]->values.at("TRACK"), 1);
        Bytes all = disctest::readAll(read.get());
        ASSERT_EQ(all.size(), c.streamBytes);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), all.begin()));
        EXPECT_TRUE(std::all_of(all.begin() + std::ptrdiff_t(data.size()), all.end(), [](auto b) { return b == 0; }));
    }
}

TEST_F(WritableTrack, DetachingUnreadableDataAndAttachingAgain)
{
    Rows rows{{0, 2}};
    auto t = writable(rows);
    const Bytes data(5000, 7);
    auto stream = disctest::bytesOver(data);
    ASSERT_TRUE(t->AttachData(stream.get()));
    // Taken after the first attach as the baseline: the second attach must leave no extra
    // reference behind.
    const std::int32_t once = disctest::countOf(stream.get());
    ASSERT_TRUE(t->AttachData(stream.get()));
    EXPECT_EQ(disctest::countOf(stream.get()), once) << "attaching the same stream again holds no more of it";

    // An unreadable stream: -23, and the track keeps what it had.
    UnreadableStream bad;
    drive.recorder.messages.clear();
    EXPECT_FALSE(t->AttachData(&bad));
    EXPECT_EQ(ORBX_GetLastError(), -23);
    ASSERT_EQ(drive.recorder.withId(-23).size(), 1u);
    EXPECT_EQ(drive.recorder.withId(-23)[0]->context1, 14);
    EXPECT_EQ(drive.recorder.withId(-23)[0]->context2, 1);
    auto kept = Ref<orbx::IReadStream>::adopt(t->GetReadStream());
    EXPECT_EQ(kept.get(), stream.get());
    // This reference has to go before the last check, which expects the test's own to be the only
    // one left.
    kept.reset();

    drive.recorder.messages.clear();
    // Attaching null detaches: the track lets go of the stream, reports no attachment, has no read
    // stream and returns to 2352-byte blocks, although format 8 had made them 2048.
    EXPECT_TRUE(t->AttachDataEx(nullptr, true));
    EXPECT_TRUE(attached().empty());
    EXPECT_EQ(t->GetReadStream(), nullptr);
    EXPECT_EQ(t->GetBlockSize(), 2352);
    EXPECT_EQ(disctest::countOf(stream.get()), 1);
}

TEST_F(WritableTrack, AnAudioTrackTakesItsDataThroughTheTrackTable)
{
    Rows rows{{0, 1, 3, 0}};
    // Built with track() because writable() would set format 8; format -3 gives the 2352-byte
    // blocks of audio. The two blocks of samples exceed the row's length of 1, so nothing is
    // padded.
    auto t = track(rows, 0, true);
    ASSERT_TRUE(t->SetSectorFormat(-3, false));
    void* p = nullptr;
    ASSERT_TRUE(t->QueryInterface(orbx::iid::Track, &p));
    auto* view = static_cast<orbx::IDataTrack*>(p);
    const Bytes samples(2352 * 2, 1);
    auto stream = disctest::bytesOver(samples);
    EXPECT_TRUE(view->AttachData(stream.get()));
    view->Release();
    auto blocks = Ref<orbx::IBlockReadStream>::adopt(t->GetBlockReadStream());
    ASSERT_TRUE(blocks);
    EXPECT_EQ(blocks->GetBlockSize(), 2352u);
    EXPECT_EQ(blocks->GetBlockCount(), 2u);
}

TEST_F(WritableTrack, ASectorFormatDropsTheStreamsAndSetsTheBlockSize)
{
    struct Case {
        std::int32_t format;
        std::int64_t blockSize;
    };
    // Formats without a size of their own, such as 5 and 99, are accepted and fall back to 2352
    // bytes.
    const Case cases[] = {{1, 2368}, {2, 2448}, {3, 2448}, {8, 2048}, {9, 2336}, {10, 2048}, {11, 2056},
                          {12, 2328}, {13, 2336}, {14, 2336}, {-3, 2352}, {-1, 2352}, {0, 2352}, {-2, 2352},
                          {5, 2352}, {99, 2352}};
    Rows rows{{0, 4}};
    auto t = writable(rows);
    const Bytes data(4096, 3);
    auto stream = disctest::bytesOver(data);
    ASSERT_TRUE(t->AttachData(stream.get()));
    for (const Case& c : cases) {
        // Read anew in each round, since every format change must lay the disc out exactly once
        // more.
        const int rebuilds = disc.rebuilds;
        EXPECT_TRUE(t->SetSectorFormat(c.format, false));
        EXPECT_EQ(t->GetBlockSize(), c.blockSize) << c.format;
        EXPECT_EQ(t->GetRABlockSize(), std::uint64_t(c.blockSize)) << c.format;
        EXPECT_EQ(t->GetSectorFormat(), c.format);
        EXPECT_EQ(t->GetNativeSectorFormat(), c.format);
        EXPECT_EQ(t->GetReadStream(), nullptr) << "a writable track waits for its data";
        EXPECT_EQ(disc.rebuilds, rebuilds + 1);
    }
    // The format change dropped the streams but not the attached data. The last format, 99, has
    // 2352-byte blocks: 4096 bytes fill 2 of the track's 4, so 2 * 2352 zero bytes follow.
    EXPECT_TRUE(t->RebuildStreams());
    auto read = Ref<orbx::IReadStream>::adopt(t->GetReadStream());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetSize(), 4096u + 2 * 2352) << "the data kept attached is rebuilt in the new block size";
}

TEST_F(Track, ARecordedTrackRefusesChangesOfAWritableOne)
{
    Rows rows{{0, 100, 1, 4, 1, 0, 150}};
    auto t = track(rows);
    const Bytes data(2048, 1);
    auto stream = disctest::bytesOver(data);
    EXPECT_FALSE(t->AttachData(stream.get()));
    EXPECT_FALSE(t->SetPregap(10));
    EXPECT_FALSE(t->CanSetPregap(10));
    EXPECT_FALSE(t->SetBlockSize(2048));
    EXPECT_EQ(t->GetPregap(), 150);
    EXPECT_TRUE(t->IsRecorded());
    EXPECT_TRUE(drive.recorder.withId(64).empty());
    // A refused attach must not keep a reference to the stream.
    EXPECT_EQ(disctest::countOf(stream.get()), 1);

    Rows writableRows{{0, 100}};
    auto w = track(writableRows, 0, true);
    EXPECT_TRUE(w->CanSetPregap(10));
    EXPECT_TRUE(w->SetPregap(10));
    EXPECT_EQ(w->GetPregap(), 10);
}

// A disc that cannot be laid out again: every slot a host reaches answers false with the last
// error, whichever view it came through; the track's own operations, which the session and
// the disc call inside operations of theirs, let the failure through.
TEST_F(WritableTrack, AReLayoutThatThrowsIsFalseWithTheLastErrorAtTheHostsSlots)
{
    const Bytes data(4096, 1);
    auto stream = disctest::bytesOver(data);
    struct Case {
        const char* slot;
        Row row;
        bool (*call)(orbx::CRawTrack_Impl* t, orbx::IReadStream* data);
    };
    const Case cases[] = {
        {"ITrack SetPregap", {0, 4},
         [](orbx::CRawTrack_Impl* t, orbx::IReadStream*) {
             // SetPregap is called through an ITrack pointer, as a host would call it, so the
             // failure is caught at that slot and comes back as false.
             orbx::ITrack* asHandedOut = static_cast<orbx::ITrackInternal*>(t->track());
             return asHandedOut->SetPregap(75);
         }},
        {"IRawTrack SetSectorFormat", {0, 4},
         [](orbx::CRawTrack_Impl* t, orbx::IReadStream*) {
             return orbx::queryAs<orbx::IRawTrack>(t->track(), orbx::iid::RawTrack)->SetSectorFormat(10, false);
         }},
        {"IRawTrack AttachDataEx", {0, 4},
         [](orbx::CRawTrack_Impl* t, orbx::IReadStream* d) {
             return orbx::queryAs<orbx::IRawTrack>(t->track(), orbx::iid::RawTrack)->AttachDataEx(d, false);
         }},
        {"IRawTrack AttachData", {0, 4},
         [](orbx::CRawTrack_Impl* t, orbx::IReadStream* d) {
             return orbx::queryAs<orbx::IRawTrack>(t->track(), orbx::iid::RawTrack)->AttachData(d);
         }},
        {"IDataTrack AttachData", {0, 4},
         [](orbx::CRawTrack_Impl* t, orbx::IReadStream* d) {
             return orbx::queryAs<orbx::IDataTrack>(t->track(), orbx::iid::DataTrack)->AttachData(d);
         }},
        {"IAudioTrack AttachData", {0, 4, 3, 0},
         [](orbx::CRawTrack_Impl* t, orbx::IReadStream* d) {
             return orbx::queryAs<orbx::IAudioTrack>(t->track(), orbx::iid::AudioTrack)->AttachData(d);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        Rows rows{c.row};
        // The track is made before the failure is switched on, because setting its format already
        // lays the disc out.
        auto t = writable(rows);
        disc.failRebuild = true;
        ORBX_SetLastError(0, nullptr);
        // Starts as true, so a false afterwards can only come from the call.
        bool answer = true;
        EXPECT_NO_THROW(answer = c.call(t.get(), stream.get()));
        EXPECT_FALSE(answer);
        EXPECT_EQ(ORBX_GetLastError(), orbx::MessageId::MemoryAllocationFailed);
        disc.failRebuild = false;
        // Success here shows that the failed attempt left the track usable.
        EXPECT_TRUE(c.call(t.get(), stream.get())) << "the same call once the disc can be laid out";
    }

    Rows rows{{0, 4}};
    auto t = writable(rows);
    orbx::ITrackInternal* own = t->track();
    disc.failRebuild = true;
    EXPECT_THROW(own->SetPregapOrThrow(75), std::bad_alloc);
    EXPECT_THROW(own->SetSectorFormatOrThrow(10, false), std::bad_alloc);
    EXPECT_THROW(own->AttachDataOrThrow(stream.get()), std::bad_alloc);
    Rows recordedRows{{0, 100}};
    auto recorded = track(recordedRows);
    EXPECT_THROW(recorded->track()->DetectSectorFormat(), std::bad_alloc)
        << "the disc's refresh leaves the disc detached and CreateDisc reports it";
    disc.failRebuild = false;
}

// A recorded data track of 1,000 blocks at block 0, and what its failed block reads give.
class ReadErrors : public Track {
protected:
    // Calls the track's error handler directly, in place of a driver whose read failed. The
    // handler finds its track through callbackContext, so the pointer is stored as a CTrack_Impl.
    // The buffer is filled with 0xEE first, which tells a zero-filled block from an untouched one.
    // A result of 1 means the block was accepted as zeros, 2 that the failure was reported.
    std::int32_t fail(orbx::CRawTrack_Impl* t, std::int64_t block)
    {
        ReadRequest request;
        request.callbackContext = static_cast<orbx::CTrack_Impl*>(t);
        buffer.assign(2048, 0xEE);
        return orbx::CTrack_Impl::OnReadErrorReport(&request, 1, std::uint64_t(block), 2048, 0, buffer.data());
    }
    bool zeroed() const
    {
        return std::all_of(buffer.begin(), buffer.end(), [](auto b) { return b == 0; });
    }
    Bytes buffer;
};

TEST_F(ReadErrors, BlocksNearTheEndReadAsZerosAndOthersAreReported)
{
    struct Case {
        const char* next;
        Rows rows;
        std::int64_t firstAccepted;
    };
    // When the next track has the same control and session, only the last 2 blocks may fail: 1000
    // - 2 = 998. When it differs in either, or there is none, the last 152 may: 1000 - 152 = 848.
    Case cases[] = {
        {"same control and session", {{0, 1000}, {1000, 500}}, 998},
        {"another control", {{0, 1000}, {1000, 500, 3, 0}}, 848},
        {"another session", {{0, 1000}, {12000, 500, 1, 4, 2}}, 848},
        {"none", {{0, 1000}}, 848},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.next);
        auto t = track(c.rows);
        // Both ends of the accepted range.
        for (std::int64_t block : {c.firstAccepted, std::int64_t(999)}) {
            drive.recorder.messages.clear();
            EXPECT_EQ(fail(t.get(), block), 1) << block;
            EXPECT_TRUE(zeroed());
            EXPECT_TRUE(drive.recorder.withId(-59).empty());
        }
        // One block before the range, one just past the track's end, and one far from either.
        for (std::int64_t block : {c.firstAccepted - 1, std::int64_t(1000), std::int64_t(5)}) {
            drive.recorder.messages.clear();
            ORBX_SetLastError(0, nullptr);
            EXPECT_EQ(fail(t.get(), block), 2) << block;
            EXPECT_FALSE(zeroed());
            ASSERT_EQ(drive.recorder.withId(-59).size(), 1u) << block;
            const Message& m = *drive.recorder.withId(-59)[0];
            EXPECT_EQ(m.context1, 23);
            EXPECT_EQ(m.context2, 1);
            // The track starts at block 0, so its own block numbers and those of the disc are the
            // same here.
            EXPECT_EQ(m.values.at("LBA"), block);
            EXPECT_EQ(ORBX_GetLastError(), -59);
        }
    }
}

TEST_F(ReadErrors, TheModeChoosesZerosForEveryBlockOrLeavesItAsItWas)
{
    Rows rows{{0, 1000}, {1000, 500}};
    auto t = track(rows);
    EXPECT_TRUE(t->SetReadErrorMode(1));
    EXPECT_TRUE(t->SetReadErrorMode(2));  // changes nothing
    // The zero-fill handler is the one a rebuilt stream would carry; it zeroes any block.
    buffer.assign(2048, 0xEE);
    // The null request shows that this handler needs no track. Block 5 is one that the reporting
    // handler refuses in the test above.
    EXPECT_EQ(orbx::CTrack_Impl::OnReadErrorZeroFill(nullptr, 1, 5, 2048, 0, buffer.data()), 1);
    EXPECT_TRUE(zeroed());
    EXPECT_TRUE(drive.recorder.withId(-59).empty());
}

TEST_F(Track, TheOwnRandomAccessValuesMakeNoArea)
{
    Rows rows{{4350, 100}};
    auto t = track(rows, 0, true);
    t->SetSectorFormat(8, false);
    EXPECT_EQ(t->GetRABlockSize(), 2048u);
    // The start is the plain block number, without the 150 frames that GetStartMSF adds.
    EXPECT_EQ(t->GetRAStart(), 4350u);
    auto* area = static_cast<orbx::IRAArea*>(t.get());
    EXPECT_EQ(area->GetRABlockSize(), 2048u);
    // The stub drive has no context guard, so no area can be made: the forwarded values fail.
    EXPECT_EQ(t->GetRALength(), 0u);
    EXPECT_FALSE(t->IsWritable());
}

TEST_F(Track, ATrackItsDiscDroppedAnswersFalseOrNull)
{
    Rows rows{{0, 100}};
    auto t = track(rows, 0, true);
    ASSERT_TRUE(t->SetSectorFormat(8, false));
    const Bytes data(4096, 1);
    auto stream = disctest::bytesOver(data);
    ASSERT_TRUE(t->AttachData(stream.get()));
    auto* disc1 = t->GetDisc();
    ASSERT_NE(disc1, nullptr);
    disc1->Release();

    // Cuts the track off from its disc while the test still holds it. Calls that need the disc
    // must then answer null, zero or false.
    t->track()->Disown();
    EXPECT_EQ(t->GetDisc(), nullptr);
    EXPECT_EQ(t->GetSession(), nullptr);
    EXPECT_FALSE(t->SetPregap(5));
    EXPECT_EQ(t->GetRALength(), 0u);
    EXPECT_FALSE(t->Open(1));
    const int rebuilds = disc.rebuilds;
    // A format is the track's own value, so setting it still succeeds; there is just no disc left
    // to lay out, and the count stays as it was.
    EXPECT_TRUE(t->SetSectorFormat(10, false));
    EXPECT_EQ(disc.rebuilds, rebuilds);
}

} // namespace
