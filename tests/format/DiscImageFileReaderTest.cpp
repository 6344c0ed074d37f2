// The disc-image file read from files built byte for byte, and the part stream the writer
// saves through.
#include "FormatTestSupport.h"
#include "ImageFileSupport.h"
#include "tests/support/DiscFakes.h"

#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "core/Win32.h"
#include "format/CMultiPartWinFileStream.h"
#include "format/DiscImageFileReader.h"
#include "orbx/IDiscImageFragment.h"
#include "orbx/IDiscImageVerifier.h"
#include "orbx/IFragmentedDiscImage.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionDescriptor.h"
#include "orbx/ISessionedDiscImage.h"
#include "orbx/IBlockReadStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace orbx;
using namespace imagefiletest;
using formattest::wstr;

namespace {

// Builds disc-image files chunk by chunk in memory, writes them under the running test's name and
// checks what ReadOrbxDiscImage makes of them. The free functions nest chunks into a sessioned or
// a fragment file; load puts the bytes on disk and loadFile reads what stands there, reporting to
// one recording status device. Two kinds of failure are told apart: a malformed file gives null in
// silence, an unreadable one gives null with message -19. The last test drives the part stream
// instead: open, write, release, then commit or discard. Last error and part size live outside the
// fixture, so tests set them before use.
const Track kDataTrack{1, 150, 0, 3, 1, 4, 8};

// Different seeds keep the data of two sessions or fragments distinct, so a mix-up between them
// shows in a comparison.
Bytes blocks(std::size_t count, std::size_t size, std::uint32_t seed) { return pattern(count * size, seed); }

// A sessioned file: the head, then "fSES" with the sessions and their data.
Bytes sessionFile(const std::vector<Session>& sessions, const std::vector<Bytes>& data, const Bytes& before = {},
                  std::int32_t version = 1)
{
    // The count goes in front of the session chunks, and the data chunks follow after all sessions
    // in the same order.
    Bytes ses = chunk("SNUM", u32(std::int64_t(sessions.size())));
    for (const Session& s : sessions)
        ses = cat({ses, sessionChunk(s)});
    for (const Bytes& d : data)
        ses = cat({ses, chunk("DATA", d)});
    // The optional chunks in before stand between the head and "fSES", which is where the reader
    // looks for the texts.
    return chunkFile(cat({head(version, version, 1), before, chunk("fSES", ses)}));
}

Bytes fragment(std::int64_t start, std::int32_t kind, const Bytes& data)
{
    // DESC holds 12 bytes, an 8-byte start block and a 4-byte kind, and has to come before the
    // DATA chunk.
    return chunk("f1FG", cat({chunk("DESC", cat({i64(start), u32(kind)})), chunk("DATA", data)}));
}

// SNUM counts the sessions only. No count is stored for the fragments; they run on to the end of
// the "fFGS" chunk.
Bytes fragmentFile(const std::vector<Bytes>& sessions, const std::vector<Bytes>& fragments)
{
    Bytes fgs = chunk("SNUM", u32(std::int64_t(sessions.size())));
    for (const Bytes& s : sessions)
        fgs = cat({fgs, s});
    for (const Bytes& f : fragments)
        fgs = cat({fgs, f});
    return chunkFile(cat({head(2, 2, 0), chunk("fFGS", fgs)}));
}

// The default is one mode-1 track of 4 blocks from block 0, which fits the blocks(4, 2048, 1) that
// the tests pair with it.
Session dataSession(std::vector<Track> tracks = {{1, 0, 0, 4, 1, 4, 8}})
{
    Session s;
    s.tracks = std::move(tracks);
    return s;
}

// Read takes a number of blocks but returns a number of bytes. The buffer is cut to that number,
// so a short read shows up as a difference in size instead of as trailing zeros.
Bytes streamBytes(IBlockReadStream* stream)
{
    Bytes out(std::size_t(stream->GetSizeInBytes()));
    stream->Rewind();
    const std::uint64_t got = stream->Read(out.data(), stream->GetBlockCount());
    out.resize(std::size_t(got));
    return out;
}

std::wstring textOf(IInterface* object)
{
    Ref<IInterface> held = Ref<IInterface>::adopt(object);
    Ref<IString> s = queryAs<IString>(held.get(), iid::String);
    return s ? std::wstring(s->GetW()) : L"<none>";
}

class DiscImageFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The test's name is widened character by character, which is enough for the ASCII names
        // used here, and gives each test a file of its own.
        file_ = pathOf(L"rd_" + std::wstring(name, name + std::strlen(name)) + L".vordisc");
        // Parts left by an interrupted run would be read as part of the new file. The test of a
        // file that cannot be opened also relies on nothing standing here.
        CMultiPartWinFileStream::DeleteParts(file_, 0);
        status_ = Ref<orbxtest::RecordingStatusDevice>::adopt(new orbxtest::RecordingStatusDevice);
    }
    void TearDown() override
    {
        CMultiPartWinFileStream::DeleteParts(file_, 0);
        // The save test writes under the ".tmp" name first, and a failed assertion there can leave
        // such parts behind.
        CMultiPartWinFileStream::DeleteParts(file_ + L".tmp", 0);
        // The override would otherwise stay in force for the tests that run after this one.
        OverrideDiscImagePartSize(0);
    }

    Ref<IInterface> load(const Bytes& bytes)
    {
        writeAll(file_, bytes);
        return loadFile();
    }
    // Reads without writing first, for tests that prepare the parts themselves or want no file at
    // all. The result is empty when the reader gives null.
    Ref<IInterface> loadFile()
    {
        return Ref<IInterface>::adopt(ReadOrbxDiscImage(wstr(file_.c_str()).get(), status_.get()));
    }
    // The bytes cut into parts of n bytes beside the file.
    void writeParts(const Bytes& bytes, std::size_t n)
    {
        // The last part takes what is left: 10,000 bytes with n = 4096 become parts of 4096, 4096
        // and 1808 bytes.
        for (std::size_t at = 0, index = 0; at < bytes.size(); at += n, ++index)
            writeAll(CMultiPartWinFileStream::MakePartName(file_, std::uint32_t(index)),
                     Bytes(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + n)));
    }

    std::wstring file_;
    Ref<orbxtest::RecordingStatusDevice> status_;
};

TEST_F(DiscImageFile, ASessionedFileStartsWithTheTagTheBodySizeVersionAndFlag)
{
    const Bytes file = sessionFile({dataSession()}, {blocks(4, 2048, 1)});
    // The size field leaves out the 16 bytes in front of the body, which are the 8-byte tag and
    // the size field itself.
    const std::uint64_t body = file.size() - 16;
    // The bytes are spelled out by hand so that a mistake in the chunk helpers cannot hide itself.
    // They add up to 52: 8 for the tag, 8 for the size, 20 for VERS (name 4, size 8, two words)
    // and 16 for FLAG (name 4, size 8, one word).
    const Bytes expected = cat({{0x76, 0x6f, 0x72, 0x64, 0x69, 0x73, 0x63, 0x00}, i64(std::int64_t(body)),
                                {0x56, 0x45, 0x52, 0x53, 0x08, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0},
                                {0x46, 0x4c, 0x41, 0x47, 0x04, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0}});
    ASSERT_EQ(Bytes(file.begin(), file.begin() + 52), expected);
    Ref<ISessionedDiscImage> image = queryAs<ISessionedDiscImage>(load(file).get(), iid::SessionedDiscImage);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->GetImageFlag());
    EXPECT_TRUE(ProbeOrbxDiscImage(wstr(file_.c_str()).get()));
}

TEST_F(DiscImageFile, SessionsComeBackWithTheirLayoutTextsAndData)
{
    // A track lists number, pregap, start, length, mode, control and sector format, in the order
    // the getters are checked below. The two lengths, 3 and 1, add up to the 4 blocks of d0.
    Session first = dataSession({{1, 150, 0, 3, 1, 4, 8}, {2, 150, 153, 1, 1, 4, 8}});
    first.extra = 3;
    first.start = 7;
    Session second;
    // The second session differs in block size, kind and track mode, so a value carried over from
    // the first would be noticed.
    second.blockSize = 2352;
    second.kind = 0;
    second.tracks = {{3, 0, 11400, 2, 3, 0, 0}};
    const Bytes d0 = blocks(4, 2048, 1), d1 = blocks(2, 2352, 2);
    const Bytes texts =
        cat({chunk("BDID", text(L"disc")), chunk("DCTP", text(L"DVD+R")), chunk("DCCT", Bytes{})});
    Ref<IInterface> loaded = load(sessionFile({first, second}, {d0, d1}, texts));
    Ref<ISessionedDiscImage> image = queryAs<ISessionedDiscImage>(loaded.get(), iid::SessionedDiscImage);
    ASSERT_TRUE(image);
    // The same object must not answer to both interfaces, since callers pick the form by asking
    // for one of them.
    EXPECT_FALSE(queryAs<IFragmentedDiscImage>(loaded.get(), iid::FragmentedDiscImage));
    ASSERT_EQ(image->GetSessionCount(), 2);
    EXPECT_EQ(textOf(image->GetBaseDiscId()), L"disc");
    EXPECT_EQ(textOf(image->GetDiscTypeName()), L"DVD+R");
    EXPECT_EQ(textOf(image->GetDiscCategoryName()), L"") << "an empty text is a text";

    // The getters hand out a reference of their own, so the results are adopted and not wrapped.
    Ref<ISessionData> s0 = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<ISessionDescriptor> d = Ref<ISessionDescriptor>::adopt(s0->GetDescriptor());
    EXPECT_EQ(d->GetBlockSize(), 2048);
    EXPECT_EQ(d->GetReadMode(), 4);
    // The lead-in values come from the session's extra and start fields, set to 3 and 7 above so
    // that swapping them fails.
    EXPECT_EQ(d->GetLeadInInfo(), 3);
    EXPECT_EQ(d->GetLeadInLength(), 7);
    ASSERT_EQ(d->GetTrackCount(), 2);
    // Index 1 is the second track. Its start of 153 is the pregap of 150 plus the 3 blocks of the
    // first track, and the value is stored in the file, not worked out by the test.
    const std::int32_t got[] = {d->GetTrackNumber(1), d->GetPregap(1),     d->GetTrackStart(1), d->GetTrackLength(1),
                                d->GetTrackMode(1),   d->GetControl(1),    d->GetSectorFormat(1)};
    EXPECT_EQ(std::vector<std::int32_t>(std::begin(got), std::end(got)),
              (std::vector<std::int32_t>{2, 150, 153, 1, 1, 4, 8}));
    EXPECT_EQ(streamBytes(Ref<IBlockReadStream>::adopt(s0->GetStream()).get()), d0);
    Ref<IDiscImageVerifier> v0 = Ref<IDiscImageVerifier>::adopt(image->GetVerifier(0));
    EXPECT_TRUE(v0) << "a mode-1 session gets a verifier";

    Ref<ISessionData> s1 = Ref<ISessionData>::adopt(image->GetSessionData(1));
    // The block size has to follow the session: reading d1 in 2048-byte blocks would not return
    // its 2 * 2352 bytes.
    Ref<IBlockReadStream> stream1 = Ref<IBlockReadStream>::adopt(s1->GetStream());
    EXPECT_EQ(stream1->GetBlockSize(), 2352u);
    EXPECT_EQ(streamBytes(stream1.get()), d1);
    EXPECT_FALSE(Ref<IDiscImageVerifier>::adopt(image->GetVerifier(1))) << "an audio session has none";
    EXPECT_TRUE(status_->messages.empty());
}

TEST_F(DiscImageFile, FragmentsKeepTheirStartKindAndShareOfTheBlocks)
{
    // One track of 400 blocks from block 0 covers both fragment starts used below, 300 and 0; a
    // start outside the track would make the whole file fail.
    const Bytes session = sessionChunk(dataSession({{1, 0, 0, 400, 1, 4, 8}}));
    const Bytes a = blocks(1, 2048, 1), b = blocks(3, 2048, 2);
    Ref<IFragmentedDiscImage> image = queryAs<IFragmentedDiscImage>(
        load(fragmentFile({session}, {fragment(300, 0, a), fragment(0, kFragmentReadOnce, b)})).get(),
        iid::FragmentedDiscImage);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetSessionCount(), 1);
    EXPECT_FALSE(image->GetImageFlag());
    // The weight is a fragment's share of all blocks: 1 of 4 gives 0.25 and 3 of 4 gives 0.75. The
    // entries stand in file order, which is not the order of the start blocks.
    const struct {
        std::int64_t start;
        std::int32_t kind;
        double weight;
        const Bytes& data;
    } expected[] = {{300, 0, 0.25, a}, {0, kFragmentReadOnce, 0.75, b}};
    // Queue 0 walks the fragments and queue 1 their verifiers. The current fragment may be asked
    // for only after Next has advanced.
    image->SelectQueue(0);
    for (const auto& e : expected) {
        ASSERT_EQ(image->Next(0), kNextAdvanced);
        Ref<IDiscImageFragment> f = Ref<IDiscImageFragment>::adopt(image->GetCurrentFragment());
        EXPECT_EQ(f->GetStart(), e.start);
        EXPECT_EQ(f->GetKind(), e.kind);
        EXPECT_DOUBLE_EQ(f->GetWeight(), e.weight);
        EXPECT_EQ(streamBytes(Ref<IBlockReadStream>::adopt(f->GetStream()).get()), e.data);
    }
    EXPECT_EQ(image->Next(0), kNextEnded);
    image->SelectQueue(1);
    EXPECT_EQ(image->Next(0), kNextAdvanced) << "the first fragment's verifier";
    EXPECT_EQ(image->Next(0), kNextEnded) << "a read-once fragment gets none";
}

TEST_F(DiscImageFile, FilesWithoutBlocksOrSessionsAreStillImages)
{
    // Empty fragments keep the weight they had.
    const Bytes session = sessionChunk(dataSession({{1, 0, 0, 400, 1, 4, 8}}));
    // With no block in either fragment there is no total to divide by, so the weight stays at -1.0
    // and is not 0 / 0.
    Ref<IFragmentedDiscImage> empty = queryAs<IFragmentedDiscImage>(
        load(fragmentFile({session}, {fragment(5, 0, {}), fragment(6, 0, {})})).get(), iid::FragmentedDiscImage);
    ASSERT_TRUE(empty);
    empty->SelectQueue(0);
    ASSERT_EQ(empty->Next(0), kNextAdvanced);
    EXPECT_EQ(Ref<IDiscImageFragment>::adopt(empty->GetCurrentFragment())->GetWeight(), -1.0);

    // Nothing after the texts, or texts out of order: a fragmented image with nothing in it.
    for (const Bytes& body : {head(1, 1, 1), cat({head(1, 1, 1), chunk("DCTP", text(L"CD-R")), chunk("BDID", text(L"x")),
                                                  chunk("fSES", chunk("SNUM", u32(0)))})}) {
        Ref<IFragmentedDiscImage> image =
            queryAs<IFragmentedDiscImage>(load(chunkFile(body)).get(), iid::FragmentedDiscImage);
        // The flag of 1 in the head does not decide the form. In the second body the misplaced
        // BDID also keeps the reader from reaching "fSES", so that file gives no sessioned image
        // either.
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetSessionCount(), 0);
        image->SelectQueue(0);
        EXPECT_EQ(image->Next(0), kNextEnded);
    }
    // What was read before the misplaced text is kept; only the text that breaks the order BDID,
    // DCTP, DCCT is lost.
    Ref<IFragmentedDiscImage> late = queryAs<IFragmentedDiscImage>(
        load(chunkFile(cat({head(1, 1, 1), chunk("DCTP", text(L"CD-R")), chunk("BDID", text(L"x"))}))).get(),
        iid::FragmentedDiscImage);
    ASSERT_TRUE(late);
    EXPECT_EQ(textOf(late->GetDiscTypeName()), L"CD-R");
    EXPECT_FALSE(late->GetBaseDiscId()) << "a BDID after DCTP ends the texts";

    // Here "fSES" is in its place with a count of 0, and its presence alone makes the image a
    // sessioned one.
    Ref<ISessionedDiscImage> none =
        queryAs<ISessionedDiscImage>(load(sessionFile({}, {})).get(), iid::SessionedDiscImage);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetSessionCount(), 0);
}

TEST_F(DiscImageFile, VersionWordsUpToThreeLoad)
{
    // Only the second word decides, and it is compared as a signed number: {7, 3} and {1, -1}
    // load, while {1, 4} does not.
    const struct {
        std::int32_t first, second;
        bool loads;
    } cases[] = {{1, 1, true}, {7, 3, true}, {1, -1, true}, {3, 3, true}, {1, 4, false}, {4, 0x7FFFFFFF, false}};
    for (const auto& c : cases) {
        const Bytes file = chunkFile(cat({chunk("VERS", cat({u32(c.first), u32(c.second)})), chunk("FLAG", u32(0))}));
        // A version that is too new is treated like a malformed file: null, and no message to the
        // status device.
        EXPECT_EQ(bool(load(file)), c.loads) << c.first << ", " << c.second;
    }
    EXPECT_TRUE(status_->messages.empty());
}

TEST_F(DiscImageFile, ABrokenFormatGivesNullWithoutAMessageAndKeepsTheLastError)
{
    // The base for the damaged files. Its three equal tracks overlap and it still loads as a
    // control below, so the tracks themselves cannot be why a case fails.
    const Bytes good = sessionFile({dataSession({kDataTrack, kDataTrack, kDataTrack})}, {blocks(4, 2048, 1)});
    const Bytes data = chunk("DATA", blocks(1, 2048, 1));
    // Wraps one session chunk in an otherwise correct file, so that a failure can only come from
    // that chunk.
    auto sessioned = [&](const Bytes& f1se) {
        return chunkFile(cat({head(1, 1, 1), chunk("fSES", cat({chunk("SNUM", u32(1)), f1se, data}))}));
    };
    const Session three = dataSession({kDataTrack, kDataTrack, kDataTrack});
    // Block size 2352 and kind 0 are accepted in the sessioned form, as an earlier test shows, but
    // not in the fragment form.
    Session raw = dataSession({{1, 0, 0, 400, 1, 4, 8}});
    raw.blockSize = 2352;
    Session kind0 = dataSession({{1, 0, 0, 400, 1, 4, 8}});
    kind0.kind = 0;
    // The track covers blocks 100 to 399. That makes 99 and 400 the nearest starts to be refused,
    // and 399 the last one to load.
    const Bytes inFragmentForm = sessionChunk(dataSession({{1, 0, 100, 300, 1, 4, 8}}));
    // The pieces of a session chunk are kept apart here so that a case can put them in the wrong
    // order or leave one out.
    const Bytes sd = chunk("SD", cat({u32(2048), u32(4)})), lid = chunk("LID", cat({u32(0), u32(0)})),
                lod = chunk("LOD", cat({u32(-2), u32(0)})), tnum1 = chunk("TNUM", u32(1));
    const Bytes tpdr = chunk("TPDR", cat({u32(1), u32(0), u32(0), u32(4), u32(1), u32(4), u32(8)}));
    // Cases that begin at good.begin() + 16 drop the tag and the size, and chunkFile then puts
    // changed ones in front of the same body.
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"truncated body", Bytes(good.begin(), good.end() - 1)},
        {"body size one more", chunkFile(Bytes(good.begin() + 16, good.end()), "vordisc", 1)},
        {"another tag", chunkFile(Bytes(good.begin() + 16, good.end()), "vorprj")},
        {"no VERS", chunkFile(chunk("FLAG", u32(1)))},
        {"no FLAG", chunkFile(chunk("VERS", cat({u32(1), u32(1)})))},
        {"FLAG of two bytes", chunkFile(cat({chunk("VERS", cat({u32(1), u32(1)})), chunk("FLAG", Bytes{1, 0})}))},
        {"TNUM 0x7FFFFFFF", sessioned(sessionChunk(three, 0x7FFFFFFF))},
        {"TNUM -1", sessioned(sessionChunk(three, -1))},
        {"TNUM one more than the payload holds", sessioned(sessionChunk(three, 4))},
        {"LID before SD", sessioned(chunk("f1SE", cat({lid, sd, lod, tnum1, chunk("fTRK", tpdr)})))},
        {"fTRK without TPDR", sessioned(chunk("f1SE", cat({sd, lid, lod, tnum1, chunk("fTRK", chunk("TPDX", {}))})))},
        {"SNUM 2 with one session", chunkFile(cat({head(1, 1, 1), chunk("fSES", cat({chunk("SNUM", u32(2)),
                                                                                      sessionChunk(three), data}))}))},
        {"no SNUM", chunkFile(cat({head(1, 1, 1), chunk("fSES", cat({sessionChunk(three), data}))}))},
        {"fragment session of 2352 bytes", fragmentFile({sessionChunk(raw)}, {})},
        {"fragment session of kind 0", fragmentFile({sessionChunk(kind0)}, {})},
        {"fragment at the last track's end", fragmentFile({inFragmentForm}, {fragment(400, 0, blocks(1, 2048, 1))})},
        {"fragment before the first track", fragmentFile({inFragmentForm}, {fragment(99, 0, blocks(1, 2048, 1))})},
        {"f1FG without DESC", fragmentFile({inFragmentForm}, {chunk("f1FG", chunk("DATA", {}))})},
    };
    // The undamaged files have to load first; without that, null for the cases below would prove
    // nothing.
    ASSERT_TRUE(load(good));
    ASSERT_TRUE(load(fragmentFile({inFragmentForm}, {fragment(399, 0, blocks(1, 2048, 1))})))
        << "a fragment on the last block of the track";
    for (const auto& c : cases) {
        // The last error is set to a known value before each load, so that a reader which clears
        // or replaces it is caught.
        ORBX_SetLastError(-56, nullptr);
        EXPECT_FALSE(load(c.file)) << c.what;
        EXPECT_EQ(ORBX_GetLastError(), -56) << c.what;
    }
    EXPECT_TRUE(status_->messages.empty());

    // These are the bytes of the "truncated body" case, which the reader has just refused.
    writeAll(file_, Bytes(good.begin(), good.end() - 1));
    EXPECT_TRUE(ProbeOrbxDiscImage(wstr(file_.c_str()).get())) << "the probe looks at the tag only";
}

TEST_F(DiscImageFile, ADataChunkPastTheEndIsAFileErrorNamingTheMainFile)
{
    // The DATA chunk claims 1 GiB but holds 2048 bytes. The chunks around it are built with their
    // true sizes, so this is met as a failed read and is reported, unlike the malformed files.
    const Bytes ses = cat({chunk("SNUM", u32(1)), sessionChunk(dataSession()),
                           chunkWithSize("DATA", 1u << 30, blocks(1, 2048, 1))});
    ORBX_SetLastError(0, nullptr);
    EXPECT_FALSE(load(chunkFile(cat({head(1, 1, 1), chunk("fSES", ses)}))));
    ASSERT_EQ(status_->messages.size(), 1u);
    EXPECT_EQ(status_->messages[0].id, -19);
    EXPECT_EQ(status_->messages[0].context1, 20);
    EXPECT_EQ(status_->messages[0].context2, 1);
    EXPECT_EQ(ORBX_GetLastError(), -19);
    // The properties are not adopted, so the test does not release them; the object that
    // GetInterfaceA hands out is adopted.
    IProperties* props = ORBX_GetLastErrorProperties();
    ASSERT_TRUE(props);
    // The name is stored under two keys, and both have to give the path that was passed to the
    // reader.
    for (const char* name : {"FILENAME", "%_FILENAME%"}) {
        IInterface* named = nullptr;
        ASSERT_TRUE(props->GetInterfaceA(name, &named)) << name;
        Ref<IInterface> held = Ref<IInterface>::adopt(named);
        Ref<IString> s = queryAs<IString>(held.get(), iid::String);
        ASSERT_TRUE(s);
        EXPECT_EQ(std::wstring(s->GetW()), file_);
    }
    EXPECT_TRUE(props->Has("LASTERROR") && props->Has("%_LASTERROR%"));
}

TEST_F(DiscImageFile, AFileInPartsReadsAsOneAndAnyShortOrMissingPartMakesItUnreadable)
{
    const Bytes d0 = blocks(5, 2048, 3);
    const Bytes file = sessionFile({dataSession({{1, 0, 0, 5, 1, 4, 8}})}, {d0}, {}, 3);
    const std::size_t part = 4096;  // the DATA chunk spans parts 0 to 2
    // The two bounds make sure that the cut gives exactly three parts, so index 2 below is the
    // last one.
    ASSERT_GT(file.size(), 2 * part);
    ASSERT_LT(file.size(), 3 * part);
    // The reader has to work with the size the file is cut into, so the override comes before the
    // load.
    OverrideDiscImagePartSize(part);
    writeParts(file, part);
    {
        // The image and its stream are held in an inner scope, so they are released before the
        // last part is rewritten and deleted.
        Ref<ISessionedDiscImage> image = queryAs<ISessionedDiscImage>(loadFile().get(), iid::SessionedDiscImage);
        ASSERT_TRUE(image);
        Ref<ISessionData> s = Ref<ISessionData>::adopt(image->GetSessionData(0));
        EXPECT_EQ(streamBytes(Ref<IBlockReadStream>::adopt(s->GetStream()).get()), d0);
    }
    const std::wstring last = CMultiPartWinFileStream::MakePartName(file_, 2);
    const Bytes lastBytes = readAll(last);
    // One missing byte is enough: the parts together no longer reach the body size in the head.
    // The result is null without a message, the same as for a whole file that is cut short.
    writeAll(last, Bytes(lastBytes.begin(), lastBytes.end() - 1));
    EXPECT_FALSE(loadFile()) << "last part one byte short";
    DeleteFileW(last.c_str());
    EXPECT_FALSE(loadFile()) << "last part gone";
    EXPECT_TRUE(status_->messages.empty());
}

TEST_F(DiscImageFile, AFileThatCannotBeOpenedIsReportedWithItsName)
{
    // Nothing has been written, and SetUp removed what an earlier run may have left.
    ORBX_SetLastError(0, nullptr);
    EXPECT_FALSE(loadFile());
    ASSERT_EQ(status_->messages.size(), 1u);
    EXPECT_EQ(status_->messages[0].id, -19);
    std::int32_t os = 0;
    ASSERT_TRUE(ORBX_GetLastErrorProperties()->GetIntA("LASTERROR", &os));
    // Windows error 2 is ERROR_FILE_NOT_FOUND; the system's code is passed on beside the library's
    // own -19.
    EXPECT_EQ(os, 2);
    EXPECT_FALSE(ProbeOrbxDiscImage(wstr(file_.c_str()).get()));
    // The file can now be opened but carries another tag, so the probe has to say no for a
    // different reason.
    writeAll(file_, chunkFile(head(1, 1, 1), "vorprj"));
    EXPECT_FALSE(ProbeOrbxDiscImage(wstr(file_.c_str()).get()));
}

// A save writes beside the file and puts its parts in place only when it succeeded.
TEST_F(DiscImageFile, ASaveReplacesTheImageOnlyWhenCommitted)
{
    // With parts of 100 bytes, the 250 bytes below make three parts (100, 100 and 50) and the 40
    // bytes make one.
    OverrideDiscImagePartSize(100);
    Ref<IString> name = wstr(file_.c_str());
    auto save = [&](const Bytes& bytes) {
        std::uint64_t partSize = 0;
        // The stream comes back as a plain pointer that the lambda must release. The part count is
        // read before that, as the stream may be gone afterwards, and it is what the commit needs.
        CMultiPartWinFileStream* s = OpenDiscImagePartStream(name.get(), true, status_.get(), &partSize);
        EXPECT_EQ(partSize, 100u);
        if (!s)
            return 0u;
        s->write(bytes.data(), std::int32_t(bytes.size()));
        const std::uint32_t parts = s->GetPartCount();
        s->release();
        return parts;
    };
    const Bytes three = pattern(250, 1), one = pattern(40, 2);
    ASSERT_EQ(save(three), 3u);
    EXPECT_FALSE(exists(file_)) << "nothing is in place before the commit";
    ASSERT_TRUE(CommitDiscImageParts(name.get(), 3, status_.get()));
    // Part 0 has the plain name, and the later parts add "-001" and "-002" to it.
    const Bytes before = cat({readAll(file_), readAll(file_ + L"-001"), readAll(file_ + L"-002")});
    EXPECT_EQ(before, three);

    ASSERT_EQ(save(one), 1u);
    // Discarding takes the place of the commit and must remove the ".tmp" part without touching
    // the three parts in place.
    DiscardDiscImageParts(name.get());
    EXPECT_EQ(cat({readAll(file_), readAll(file_ + L"-001"), readAll(file_ + L"-002")}), three)
        << "a failed save leaves the image as it was";
    EXPECT_FALSE(exists(file_ + L".tmp"));

    ASSERT_EQ(save(one), 1u);
    // A commit of one part also has to delete the old "-001" and "-002"; left behind, they would
    // be leftovers of another image.
    ASSERT_TRUE(CommitDiscImageParts(name.get(), 1, status_.get()));
    EXPECT_EQ(readAll(file_), one);
    EXPECT_FALSE(exists(file_ + L"-001"));
    EXPECT_FALSE(exists(file_ + L"-002"));
    EXPECT_FALSE(exists(file_ + L".tmp"));
    EXPECT_TRUE(status_->messages.empty());

    // The folder does not exist, so the open itself fails. The caller may pass null when it does
    // not want the part size.
    Ref<IString> nowhere = wstr(pathOf(L"no\\such\\folder.vordisc").c_str());
    EXPECT_FALSE(OpenDiscImagePartStream(nowhere.get(), true, status_.get(), nullptr));
    ASSERT_EQ(status_->messages.size(), 1u);
    EXPECT_EQ(status_->messages[0].id, -19);
}

} // namespace
