// The disc-image file writer: the three forms of the body as bytes, the data copies with their
// progress, aborts and short streams, and the layout rewrite.
#include "DiscImageWriterSupport.h"
#include "FormatTestSupport.h"

#include "chf/CChunkFile.h"
#include "chf/CMemStream.h"
#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "format/DiscImageFileFormat.h"
#include "format/DiscImageFileWriter.h"
#include "format/formatexception.h"
#include "image/CDiscImageFragment_Impl.h"
#include "image/CFragmentedDiscImage_Impl.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "core/ProjectManager.h"
#include "orbx/IReadStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using namespace orbx;
using namespace writertest;
using formattest::wstr;

// The block size of the streams built here, and of the descriptors unless a test needs another
// one.
constexpr std::uint32_t kBlock = 2048;

// A chunk file in memory, written by the body writer, and its walk.
struct Written {
    bool ok = false;
    std::vector<unsigned char> bytes;
    Chunk root;
};

// Runs one save into memory and walks the result. The walk also happens when the save fails, so
// tests can check how far it came; a file left malformed by a failed save therefore fails the test
// as well.
Written writeBody(IInterface* image, RecordingStatus& status, std::function<bool()> spansParts = {})
{
    Written out;
    auto* raw = new chf::CMemStream;
    chf::CChunkFile* file = chf::CChunkFile::create(raw, discimagefile::kFileTag);
    Ref<IDiscImage> disc = queryAs<IDiscImage>(image, iid::DiscImage);
    out.ok = WriteDiscImageBody(file, disc.get(), &status, spansParts);
    file->release();
    // The bytes are copied while raw is still held, since getData points into the stream. That is
    // why raw is released after file and after this copy.
    out.bytes.assign(raw->getData(), raw->getData() + raw->size());
    raw->release();
    out.root = parseFile(out.bytes.data(), out.bytes.size());
    return out;
}

// Pairs a descriptor with the number of blocks its stream delivers. The two are independent: a
// test may describe 1000 blocks and deliver none.
Ref<CSessionedDiscImage_Impl> sessionedImage(const std::vector<std::pair<Ref<CSessionDesc_Impl>, std::int64_t>>& sessions)
{
    auto image = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl);
    std::int64_t address = 0;
    for (const auto& [d, blocks] : sessions) {
        Ref<IBlockReadStream> stream = blockStream(blocksAt(address, blocks, kBlock), kBlock);
        auto data = Ref<CSessionData_Impl>::adopt(new CSessionData_Impl(d.get(), stream.get()));
        image->AddSession(data.get(), nullptr);
        // Addresses run on from session to session, so after a first session of 3000 blocks the
        // second holds blocks 3000 and up. Swapped or repeated session data would thus show in the
        // payload.
        address += blocks;
    }
    return image;
}

// One track numbered 1, without pregap, starting at 0 and covering length blocks; mode, control
// and sector format keep the defaults of Track.
Ref<CSessionDesc_Impl> dataSession(std::int32_t length)
{
    return descriptor(kBlock, 4, {{1, 0, 0, length}});
}

struct Fragment {
    std::int64_t start, count;
    std::int32_t kind = 0;
};

// A fragmented image of one data session over the fragments, delivered in the order given,
// each weighted by its share of the blocks. onExhausted runs when the queue has ended.
class FragmentedImage : public CFragmentedDiscImage_Impl {
public:
    std::function<void()> onExhausted;

protected:
    void OnFragmentsExhausted() override
    {
        // The exchange empties the member before the call, so the callback runs at most once even
        // if the image reports the end again.
        if (onExhausted)
            std::exchange(onExhausted, nullptr)();
    }
};

// The fragments are queued and the queue is closed before the writer starts, so a test needs no
// producer thread. oneSession is passed on as the second image flag, which selects the one-session
// form.
Ref<FragmentedImage> fragmentedImage(ISessionDescriptor* session, const std::vector<Fragment>& fragments,
                                     bool oneSession)
{
    auto image = Ref<FragmentedImage>::adopt(new FragmentedImage);
    image->AddSessionDescriptor(session);
    std::int64_t total = 0;
    for (const Fragment& f : fragments)
        total += f.count;
    for (const Fragment& f : fragments) {
        Ref<IBlockReadStream> stream = blockStream(blocksAt(f.start, f.count, kBlock), kBlock);
        // The last argument is the fragment's share of the progress: counts of 100, 100 and 200
        // give 0.25, 0.25 and 0.5.
        auto fragment = Ref<CDiscImageFragment_Impl>::adopt(
            new CDiscImageFragment_Impl(f.start, stream.get(), f.kind, double(f.count) / double(total)));
        image->AddFragment(fragment.get());
    }
    image->EndFragments();
    image->SetSecondImageFlag(oneSession);
    return image;
}

std::vector<unsigned char> bytesOfBlocks(std::int64_t first, std::int64_t count)
{
    return blocksAt(first, count, kBlock);
}

// Pins the start of the file byte by byte. The 52 bytes are the 16-byte header, "VERS" with 12 + 8
// bytes and "FLAG" with 12 + 4.
TEST(DiscImageWriter, SessionedImageStartsWithVersionOneAndItsFlag)
{
    // od -A d -t x1 -N 52 of the file.
    std::vector<unsigned char> expected = {
        0x76, 0x6f, 0x72, 0x64, 0x69, 0x73, 0x63, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,
        0x56, 0x45, 0x52, 0x53, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x46, 0x4c, 0x41, 0x47, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    RecordingStatus status;
    Ref<CSessionedDiscImage_Impl> image = sessionedImage({{dataSession(10), 10}});
    image->SetImageFlag(true);
    Written w = writeBody(image.get(), status);
    ASSERT_TRUE(w.ok);
    ASSERT_GE(w.bytes.size(), 52u);
    std::vector<unsigned char> head(w.bytes.begin(), w.bytes.begin() + 52);
    const std::uint64_t body = w.bytes.size() - 16;
    // The body size depends on what follows the first 52 bytes, so bytes 8 to 15 of the
    // expectation are filled in from the written file, lowest byte first. This test thus leaves
    // the size itself to parseFile.
    for (int i = 0; i < 8; ++i)
        expected[8 + i] = static_cast<unsigned char>(body >> (8 * i));
    EXPECT_EQ(head, expected);
}

TEST(DiscImageWriter, SessionsKeepTheirDataInOrderWithWeightedProgress)
{
    RecordingStatus status;
    Ref<CSessionedDiscImage_Impl> image = sessionedImage({{dataSession(3000), 3000}, {dataSession(1000), 1000}});
    Written w = writeBody(image.get(), status);
    ASSERT_TRUE(w.ok);
    ASSERT_EQ(w.root.childNames(), (std::vector<std::string>{"VERS", "FLAG", "fSES"}));
    const Chunk& sessions = w.root.child(2);
    // Both layouts come before the first data chunk, so the data of session i is child 3 + i here.
    ASSERT_EQ(sessions.childNames(), (std::vector<std::string>{"SNUM", "f1SE", "f1SE", "DATA", "DATA"}));
    EXPECT_EQ(sessions.child(0).u32(0), 2u);
    EXPECT_EQ(sessions.child(3).payload, bytesOfBlocks(0, 3000));
    EXPECT_EQ(sessions.child(4).payload, bytesOfBlocks(3000, 1000));
    // Session 0 weighs 0.75: 1024-block steps give 25, 51 and 75; session 1 the rest; then
    // the save's own 100.
    EXPECT_EQ(status.progress(5), (std::vector<std::int32_t>{0, 25, 51, 75, 100, 100}));
}

// The starts lie behind the pregap: track 2 begins at 0 + 1000 + 150 = 1150, and track 3, which
// has no pregap, at 1150 + 500 = 1650.
TEST(DiscImageWriter, SessionLayoutIsWrittenChunkByChunk)
{
    RecordingStatus status;
    Ref<CSessionDesc_Impl> d = descriptor(2352, 0,
                                          {{1, 150, 0, 1000, 1, 4, 8}, {2, 150, 1150, 500, 3, 0, -3},
                                           {3, 0, 1650, 350, 3, 0, -3}});
    d->SetLeadInInfo(2);
    d->SetLeadInLength(7);
    // The stream is empty because only the layout matters here; its block size need not match the
    // 2352 of the descriptor.
    Ref<CSessionedDiscImage_Impl> image = sessionedImage({{d, 0}});
    Written w = writeBody(image.get(), status);
    ASSERT_TRUE(w.ok);
    const Chunk& layout = w.root.child(2).child(1);
    // Three tracks: "SD", "LID", "LOD" 20 bytes each, "TNUM" 16, each "fTRK" 52.
    EXPECT_EQ(layout.payload.size(), 232u);
    // A chunk costs 12 bytes of header plus its payload: 12 + 8 for the first three, 12 + 4 for
    // "TNUM", and 12 + 12 + 28 for a track with its "TPDR" inside. That is 60 + 16 + 156 = 232.
    ASSERT_EQ(layout.childNames(), (std::vector<std::string>{"SD", "LID", "LOD", "TNUM", "fTRK", "fTRK", "fTRK"}));
    EXPECT_EQ(layout.child(0).u32(0), 2352u);
    EXPECT_EQ(layout.child(0).u32(1), 0u);
    EXPECT_EQ(layout.child(1).u32(0), 2u);
    EXPECT_EQ(layout.child(1).u32(1), 7u);
    // u32 returns the raw unsigned word, so negative values need the cast back before they compare
    // equal. The test sets nothing for "LOD"; -2 and 0 are what is written for a descriptor left
    // as built.
    EXPECT_EQ(std::int32_t(layout.child(2).u32(0)), -2);
    EXPECT_EQ(layout.child(2).u32(1), 0u);
    EXPECT_EQ(layout.child(3).u32(0), 3u);
    // Four chunks precede the tracks, so child 5 is the second track. It is the one checked
    // because its seven values include a pregap, a non-zero start and a negative format.
    const Chunk& second = layout.child(5);
    ASSERT_EQ(second.childNames(), (std::vector<std::string>{"TPDR"}));
    std::vector<std::int32_t> words;
    for (std::size_t i = 0; i < 7; ++i)
        words.push_back(std::int32_t(second.child(0).u32(i)));
    // Number, pregap, start, length, mode, control, sector format.
    EXPECT_EQ(words, (std::vector<std::int32_t>{2, 150, 1150, 500, 3, 0, -3}));
}

// A null entry means the setter is not called and no chunk may appear. An empty string counts as
// set: the third case expects a "DCTP" chunk with an empty payload.
TEST(DiscImageWriter, TextsAreWrittenOnlyWhenSetInTheirFixedOrder)
{
    struct Case {
        const wchar_t* bdid;
        const wchar_t* dctp;
        const wchar_t* dcct;
        std::vector<std::string> chunks;
    };
    const Case cases[] = {
        {L"id", L"type", nullptr, {"VERS", "FLAG", "BDID", "DCTP", "fSES"}},
        {nullptr, nullptr, L"cat", {"VERS", "FLAG", "DCCT", "fSES"}},
        {L"a", L"", L"c", {"VERS", "FLAG", "BDID", "DCTP", "DCCT", "fSES"}},
    };
    for (const Case& c : cases) {
        RecordingStatus status;
        Ref<CSessionedDiscImage_Impl> image = sessionedImage({{dataSession(1), 1}});
        if (c.bdid)
            image->SetBaseDiscId(wstr(c.bdid).get());
        if (c.dctp)
            image->SetDiscTypeName(wstr(c.dctp).get());
        if (c.dcct)
            image->SetDiscCategoryName(wstr(c.dcct).get());
        Written w = writeBody(image.get(), status);
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(w.root.childNames(), c.chunks);
        for (const Chunk& chunk : w.root.children) {
            const wchar_t* text = chunk.name() == "BDID" ? c.bdid : chunk.name() == "DCTP" ? c.dctp
                                  : chunk.name() == "DCCT"                               ? c.dcct
                                                                                         : nullptr;
            // "VERS", "FLAG" and "fSES" have no text to compare and are covered by the name check
            // above.
            if (!text)
                continue;
            std::vector<unsigned char> utf16;
            // Two bytes per character, low byte first, with no terminator: "id" becomes 69 00 64
            // 00 in hex.
            for (const wchar_t* p = text; *p; ++p) {
                utf16.push_back(static_cast<unsigned char>(*p));
                utf16.push_back(static_cast<unsigned char>(*p >> 8));
            }
            EXPECT_EQ(chunk.payload, utf16) << chunk.name();
        }
    }
}

TEST(DiscImageWriter, FragmentFormKeepsDeliveryOrderAndTheSettledLayout)
{
    RecordingStatus status;
    // The producer settles the track's length only once its last fragment is out.
    Ref<CSessionDesc_Impl> session = descriptor(kBlock, 4, {{1, 0, 0, 1}});
    // The starts are out of order on purpose, so a writer that sorted the fragments by address
    // would fail the comparison below.
    Ref<FragmentedImage> image =
        fragmentedImage(session.get(), {{300, 100}, {0, 100, 4}, {100, 200}}, false);
    // The descriptor says 1 block until the queue runs dry and 400 afterwards. The layout precedes
    // the fragments in the file, so finding 400 there shows that it was brought up to date after
    // they were copied.
    image->onExhausted = [&] { session->SetTrackLength(0, 400); };
    Written w = writeBody(image.get(), status);
    ASSERT_TRUE(w.ok);
    ASSERT_EQ(w.root.childNames(), (std::vector<std::string>{"VERS", "FLAG", "fFGS"}));
    EXPECT_EQ(w.root.child(0).u32(0), 2u);
    EXPECT_EQ(w.root.child(0).u32(1), 2u);
    const Chunk& body = w.root.child(2);
    ASSERT_EQ(body.childNames(), (std::vector<std::string>{"SNUM", "f1SE", "f1FG", "f1FG", "f1FG"}));
    // The path goes from "f1SE" to its first "fTRK", then to "TPDR", whose word 3 is the track
    // length.
    EXPECT_EQ(body.child(1).child(4).child(0).u32(3), 400u) << "the layout as it stood after the last fragment";
    const Fragment delivered[] = {{300, 100, 0}, {0, 100, 4}, {100, 200, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        const Chunk& fragment = body.child(2 + i);
        ASSERT_EQ(fragment.childNames(), (std::vector<std::string>{"DESC", "DATA"}));
        // "DESC" holds the start in eight bytes and the kind in four, which puts the kind at byte
        // 8, or word 2.
        EXPECT_EQ(fragment.child(0).payload.size(), 12u);
        EXPECT_EQ(fragment.child(0).i64(0), delivered[i].start);
        EXPECT_EQ(fragment.child(0).u32(2), std::uint32_t(delivered[i].kind));
        EXPECT_EQ(fragment.child(1).payload, bytesOfBlocks(delivered[i].start, delivered[i].count));
    }
    // Weights 0.25, 0.25 and 0.5 raise the progress from each fragment's base.
    const std::vector<std::int32_t> progress = status.progress(5);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // 25 and 50 are the ends of the first and second fragment. The steps in between are left open
    // apart from having to rise, so the test does not depend on how a fragment is split into
    // reads.
    EXPECT_NE(std::find(progress.begin(), progress.end(), 25), progress.end());
    EXPECT_NE(std::find(progress.begin(), progress.end(), 50), progress.end());
    EXPECT_EQ(progress.back(), 100);
}

TEST(DiscImageWriter, AnAbortStopsTheCopyAndLaterSessionsAreNotCopied)
{
    RecordingStatus status;
    // The first poll of kind 21 aborts, so the stop falls into the copy of session 0.
    status.abortKind = 21;
    status.abortAtPoll = 1;
    Ref<CSessionedDiscImage_Impl> image = sessionedImage({{dataSession(3000), 3000}, {dataSession(1000), 1000}});
    ORBX_SetLastError(0, nullptr);
    Written w = writeBody(image.get(), status);
    EXPECT_FALSE(w.ok);
    // One "DATA" chunk shows that session 0 was begun and session 1 never was. Both layouts are
    // there because they are written before any data, and the file still parses although the save
    // was cut short.
    EXPECT_EQ(w.root.child(2).childNames(), (std::vector<std::string>{"SNUM", "f1SE", "f1SE", "DATA"}));
    EXPECT_EQ(status.progress(5).back(), 100) << "the save still ends its progress";
    // The read-ahead streams tell of their filling; the writer itself reports no error.
    for (const SentMessage& m : status.messages())
        EXPECT_GE(m.id, 0) << "context " << m.context1 << ", " << m.context2;
}

// EndFragments is not called, so the sequence is broken off by the refusal and does not reach a
// regular end. The writer must tell the two apart and not report a complete image.
TEST(DiscImageWriter, FragmentSequenceThatDoesNotEndFailsTheSave)
{
    // A producer that refuses to go on.
    class Refusing : public FragmentedImage {
    protected:
        bool BeforeNextFragment() override { return false; }
    };
    RecordingStatus status;
    auto image = Ref<Refusing>::adopt(new Refusing);
    Ref<CSessionDesc_Impl> session = dataSession(10);
    image->AddSessionDescriptor(session.get());
    Written w = writeBody(image.get(), status);
    EXPECT_FALSE(w.ok);
}

// A byte stream that announces more than it has: at its end after `delivers` bytes, without
// failing.
class ShortStream final : public IReadStream {
public:
    ShortStream(std::uint64_t size, std::uint64_t delivers) : size_(size), delivers_(delivers) {}
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t, void** out) override
    {
        *out = nullptr;
        return false;
    }
    std::uint32_t Read(void* buffer, std::uint32_t length) override
    {
        // position_ never passes delivers_, so the difference cannot wrap. With 6144 bytes to
        // deliver, a read at position 6144 returns 0.
        const std::uint64_t n = std::min<std::uint64_t>(length, delivers_ - position_);
        std::memset(buffer, 0x5A, static_cast<std::size_t>(n));
        position_ += n;
        return static_cast<std::uint32_t>(n);
    }
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override { return Read(buffer, length); }
    bool IsEOF() override { return position_ == delivers_; }
    // Together with IsEOF this makes a short delivery look like a normal end. The copy can notice
    // it only by comparing the bytes received with GetSize.
    bool HasFailed() override { return false; }
    std::uint64_t GetPosition() override { return position_; }
    void* QuerySource(std::int32_t) override { return nullptr; }
    bool ReadExact(void*, std::uint32_t) override { return false; }
    bool Skip(std::uint32_t) override { return false; }
    std::uint64_t GetSize() override { return size_; }
    bool Rewind() override
    {
        position_ = 0;
        return true;
    }
    bool IsReadable() override { return true; }

private:
    std::uint64_t size_, delivers_, position_ = 0;
};

TEST(DiscImageWriter, CopyFailsUnlessTheWholeAnnouncedSizeArrives)
{
    struct Case {
        std::uint64_t size, delivers;
        bool ok;
    };
    // The cases are a full delivery, one that ends a block early (6144 of 8192 bytes) and one that
    // is at its end before the first read.
    for (const Case c : {Case{4 * kBlock, 4 * kBlock, true}, Case{4 * kBlock, 3 * kBlock, false},
                         Case{4 * kBlock, 0, false}}) {
        RecordingStatus status;
        auto* raw = new chf::CMemStream;
        ShortStream source(c.size, c.delivers);
        std::int32_t progress = 0;
        EXPECT_EQ(CopyStreamToChunk(&source, raw, kBlock, progress, 1.0, &status), c.ok) << c.delivers;
        // Bytes that did arrive stay in the target even when the copy fails; the copy neither pads
        // nor takes them back.
        EXPECT_EQ(std::uint64_t(raw->size()), c.delivers);
        raw->release();
    }
}

TEST(DiscImageWriter, LayoutRewriteRefusesChunksItDidNotWrite)
{
    // The rewrite meets a layout of one track where the descriptor now has two.
    auto* raw = new chf::CMemStream;
    chf::CChunkFile* file = chf::CChunkFile::create(raw, "vordisc");
    chf::CChunkIterator* session = file->appendChunk(discimagefile::f1SE, 0);
    // With false the chunks are appended, with true the values are written over the chunks already
    // there.
    WriteSessionChunk(dataSession(10).get(), session, false);
    Ref<CSessionDesc_Impl> grown = descriptor(kBlock, 4, {{1, 0, 0, 10}, {2, 0, 10, 5}});
    EXPECT_THROW(WriteSessionChunk(grown.get(), session, true), formatexception);
    // Values of the same layout are overwritten in place.
    Ref<CSessionDesc_Impl> longer = dataSession(99);
    // The same iterator is used again after the refused rewrite, so a refusal must leave the
    // one-track layout intact and the session still writable.
    WriteSessionChunk(longer.get(), session, true);
    session->release();
    file->release();
    Chunk root = parseFile(raw->getData(), std::size_t(raw->size()));
    raw->release();
    // The names show that the rewrite added no second set of chunks. The track length has gone
    // from 10 to 99.
    ASSERT_EQ(root.child(0).childNames(), (std::vector<std::string>{"SD", "LID", "LOD", "TNUM", "fTRK"}));
    EXPECT_EQ(root.child(0).child(4).child(0).u32(3), 99u);
}

TEST(DiscImageWriter, OneSessionFormRefusesAnyOtherNumberOfSessions)
{
    for (std::int32_t sessions : {0, 2}) {
        RecordingStatus status;
        auto image = Ref<FragmentedImage>::adopt(new FragmentedImage);
        for (std::int32_t i = 0; i < sessions; ++i)
            image->AddSessionDescriptor(dataSession(10).get());
        image->SetSecondImageFlag(true);
        image->EndFragments();
        Written w = writeBody(image.get(), status);
        EXPECT_FALSE(w.ok) << sessions;
        // The version and the flag are already out when the number of sessions is checked, so the
        // refused file ends after these two.
        EXPECT_EQ(w.root.childNames(), (std::vector<std::string>{"VERS", "FLAG"})) << "no session written";
    }
}

// 1048576 / 2097152 is 0 blocks in whole numbers. No fragment is queued, since the save has to
// stop before it would copy one.
TEST(DiscImageWriter, OneSessionFormWithoutATransferBufferStopsAfterSayingSo)
{
    // Blocks larger than the 1 MiB transfer buffer leave it without a single block.
    RecordingStatus status;
    Ref<CSessionDesc_Impl> huge = descriptor(2 * 1048576, 4, {{1, 0, 0, 10}});
    auto image = Ref<FragmentedImage>::adopt(new FragmentedImage);
    image->AddSessionDescriptor(huge.get());
    image->SetSecondImageFlag(true);
    image->EndFragments();
    Written w = writeBody(image.get(), status);
    EXPECT_FALSE(w.ok);
    const std::vector<SentMessage> messages = status.messages();
    // The assertion guards the index below, and a count of one also rules out a second report of
    // the same failure.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, -120);
    // The same code has to arrive both ways, as a message and as the last error.
    EXPECT_EQ(ORBX_GetLastError(), -120);
    EXPECT_EQ(w.root.childNames(), (std::vector<std::string>{"VERS", "FLAG"}));
}

TEST(DiscImageWriter, SpanningPartsTurnsTheVersionIntoThree)
{
    // The image is the same in both passes, so the callback alone decides between 1 and 3. Both
    // words of "VERS" change together.
    for (bool spans : {false, true}) {
        RecordingStatus status;
        Ref<CSessionedDiscImage_Impl> image = sessionedImage({{dataSession(1), 1}});
        Written w = writeBody(image.get(), status, [spans] { return spans; });
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(w.root.child(0).u32(0), spans ? 3u : 1u);
        EXPECT_EQ(w.root.child(0).u32(1), spans ? 3u : 1u);
    }
}

} // namespace
