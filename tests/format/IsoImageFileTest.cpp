// ISO images read into the image model and written back, through file URLs; an image over
// many files, read ahead on threads of their own.
#include "FormatTestSupport.h"
#include "ImageFileSupport.h"

#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/IMultiWriteStreamCreator.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "core/Win32.h"
#include "format/DiscImageFileReader.h"
#include "format/DiscImageFileWriter.h"
#include "format/IsoImageFile.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessionDesc_Impl.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionDescriptor.h"
#include "orbx/ISessionedDiscImage.h"
#include "core/ProjectManager.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"
#include "orbx/IWriteStream.h"
#include "disc/SectorConversion.h"
#include "stream/FilePrefetch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace orbx;
using namespace imagefiletest;
using formattest::wstr;

namespace {

Ref<IString> urlOf(const std::wstring& path)
{
    return Ref<IString>::adopt(ProjectManager()->PathToFileUrl(wstr(path.c_str()).get()));
}

// Reads session 0 from its first block to its end. Read takes a count of blocks but answers a
// count of bytes, so the final resize cuts the buffer to what really came: a short read shows as a
// smaller size and not as trailing zeros.
Bytes sessionBytes(ISessionedDiscImage* image, std::uint64_t* blockSize = nullptr)
{
    Ref<ISessionData> session = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<IBlockReadStream> stream = Ref<IBlockReadStream>::adopt(session->GetStream());
    if (blockSize)
        *blockSize = stream->GetBlockSize();
    Bytes out(std::size_t(stream->GetBlockCount() * stream->GetBlockSize()));
    stream->Rewind();
    out.resize(std::size_t(stream->Read(out.data(), stream->GetBlockCount())));
    return out;
}

// Counts polls and progress; asks to stop at the poll given (0: never).
// The read-ahead's filler reports from its own thread while the copy reports from the caller's:
// every call holds the lock.
class CopyStatus final : public CInterface_Impl<IStatusDevice, iid::StatusDevice> {
public:
    // With the default of 0 the object never asks for a stop and only records, so one class serves
    // both the plain copies and the aborted ones.
    explicit CopyStatus(int abortAtPoll = 0) : abortAt_(abortAtPoll) {}
    void SetClassFilter(std::int32_t, std::uint8_t) override {}
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    bool IsFiltered(std::int32_t) override { return false; }
    void Message(std::int32_t, std::int32_t, std::int32_t id, IProperties*) override
    {
        const std::lock_guard<std::mutex> hold(lock_);
        messages.push_back(id);
    }
    void SetProgress(std::int32_t kind, std::int32_t percent) override
    {
        const std::lock_guard<std::mutex> hold(lock_);
        // Only kind 5 is kept. Reports of other kinds would mix a second sequence into the list
        // and spoil the checks on a rising order.
        if (kind == 5)
            progress.push_back(percent);
    }
    void SetProgress2(std::int32_t, std::int32_t) override {}
    bool IsAborted(std::int32_t kind) override
    {
        const std::lock_guard<std::mutex> hold(lock_);
        // The poll is counted before it is compared, so abortAt 1 stops at the very first poll,
        // and abortAt 3 answers false, false, true. From then on the answer stays true for kind
        // 21; other kinds are neither counted nor stopped.
        if (kind == 21)
            ++polls;
        return abortAt_ && kind == 21 && polls >= abortAt_;
    }
    IProperties* CreateProperties() override { return ORBX_CreateProperties(); }
    void SetSpeed(std::int32_t, std::uint64_t) override {}

    // The tests read these lists and the poll count without the lock, which is why they do so only
    // after the write has returned.
    std::vector<std::int32_t> progress, messages;
    int polls = 0;

private:
    std::mutex lock_;
    int abortAt_;
};

// A write-stream creator that makes nothing and counts the deletes it is asked for.
class RefusingCreator final : public CInterface_Impl<IWriteStreamCreator, iid::WriteStreamCreator> {
public:
    IWriteStream* CreateWriteStream(IString*, std::uint32_t, IStatusDevice*) override { return nullptr; }
    IWriteStream* CreateWriteStreamFromLocator(IReadStreamLocator*, std::uint32_t, IStatusDevice*) override
    {
        return nullptr;
    }
    // Both ways to delete raise the same counter, so a count of zero rules out either one.
    bool DeleteFromLocator(IReadStreamLocator*) override { return ++deletes, false; }
    bool DeleteUrl(IString*) override { return ++deletes, false; }
    int deletes = 0;
};

// How a write stream into memory gives out once it holds `limit` bytes: as a full file that
// reports its failure, or as a file system that takes part of a write and answers the shorter
// count without failing.
enum class Giving { Fails, ShortCount };

class FaultyWriteStream final : public CInterface_Impl<IWriteStream, iid::WriteStream> {
public:
    // The limit is the total the stream will hold over its whole life, not a bound on a single
    // write.
    FaultyWriteStream(Giving giving, std::size_t limit) : giving_(giving), limit_(limit) {}
    bool Flush() override { return true; }
    // Close repeats an earlier failure, but only in the Fails mode. A ShortCount stream closes
    // with true even when bytes are missing, so a caller learns of the loss only from the counts
    // that Write returned.
    bool Close() override { return !failed_; }
    // The announced size is only remembered. It takes no room from the limit and adds no bytes, so
    // setting the full image size succeeds even on a stream which can't hold it.
    bool SetSize(std::uint64_t bytes) override { return size_ = bytes, true; }
    bool Skip(std::uint32_t) override { return false; }
    // Turns a short count into false. In the ShortCount mode the part that fitted has been stored
    // by then and stays in the buffer.
    bool WriteExact(const void* data, std::uint32_t length) override { return Write(data, length) == length; }
    std::uint32_t Write(const void* data, std::uint32_t length) override
    {
        // A failure is final: after the first refused write even one that would fit gets 0.
        if (failed_)
            return 0;
        // Can't wrap below zero, because Write is what fills the buffer and never adds more than
        // the room left.
        const std::size_t room = limit_ - bytes.size();
        // A write that doesn't fit is refused whole here. With a limit of 20580 and writes of 2048
        // bytes, ten fit and leave room for 100: Fails then stores nothing and answers 0, while
        // ShortCount stores 100 and answers 100. A write which exactly fills the room succeeds in
        // both modes.
        if (length > room && giving_ == Giving::Fails) {
            failed_ = true;
            return 0;
        }
        const std::size_t n = std::min<std::size_t>(length, room);
        bytes.insert(bytes.end(), static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + n);
        return std::uint32_t(n);
    }
    std::uint64_t GetPosition() override { return bytes.size(); }
    // The larger of the announced size and the bytes held, so after SetSize the stream reports its
    // full length although little may have arrived.
    std::uint64_t GetSize() override { return std::max<std::uint64_t>(size_, bytes.size()); }
    bool HasFailed() override { return failed_; }
    bool IsGood() override { return !failed_; }
    bool Rewind() override { return false; }

    Bytes bytes;

private:
    Giving giving_;
    std::size_t limit_;
    std::uint64_t size_ = 0;
    bool failed_ = false;
};

// Makes the faulty stream for every "faulty:" URL and counts the deletes of such URLs.
class FaultyCreator final : public CInterface_Impl<IWriteStreamCreator, iid::WriteStreamCreator> {
public:
    FaultyCreator(Giving giving, std::size_t limit) : giving_(giving), limit_(limit) {}
    IWriteStream* CreateWriteStream(IString* url, std::uint32_t, IStatusDevice*) override
    {
        // URLs of any other scheme get null, so while this creator is registered it makes streams
        // for the test's own URL alone.
        if (!url || !url->GetA() || std::strncmp(url->GetA(), "faulty:", 7) != 0)
            return nullptr;
        // The creator keeps one reference for the test to look into afterwards, and the added one
        // goes to the caller. Without the extra AddRef the caller's release would take away the
        // reference held here. A second call would replace the stream kept.
        stream = Ref<FaultyWriteStream>::adopt(new FaultyWriteStream(giving_, limit_));
        stream->AddRef();
        return stream.get();
    }
    IWriteStream* CreateWriteStreamFromLocator(IReadStreamLocator*, std::uint32_t, IStatusDevice*) override
    {
        return nullptr;
    }
    bool DeleteFromLocator(IReadStreamLocator*) override { return false; }
    bool DeleteUrl(IString* url) override
    {
        const bool ours = url && url->GetA() && std::strncmp(url->GetA(), "faulty:", 7) == 0;
        // The bool adds 1 for a matching URL and 0 for others, so foreign deletes don't disturb
        // the count.
        deletes += ours;
        return ours;
    }

    // Still set after the write has ended: null means that no stream was ever asked for, otherwise
    // it holds the bytes which got through.
    Ref<FaultyWriteStream> stream;
    int deletes = 0;

private:
    Giving giving_;
    std::size_t limit_;
};

// A one-session image over zero blocks with the tracks given (mode, pregap, start, length).
Ref<ISessionedDiscImage> imageOf(const std::vector<std::vector<std::int32_t>>& tracks, int sessions = 1)
{
    // Built through the concrete class, since the descriptor's setters and AddSession are called
    // on it; the caller gets the interface type.
    Ref<CSessionedDiscImage_Impl> image = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl);
    // Every session gets its own descriptor and stream but the same tracks. With sessions at 0 the
    // loop doesn't run and the image stays empty; with no tracks a session is still added, with 0
    // blocks.
    for (int s = 0; s < sessions; ++s) {
        Ref<CSessionDesc_Impl> d = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl);
        d->SetReadMode(0);
        d->SetBlockSize(2352);
        d->SetTrackCount(std::uint32_t(tracks.size()));
        std::int32_t blocks = 0;
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            d->SetTrackMode(std::uint32_t(i), tracks[i][0]);
            d->SetPregap(std::uint32_t(i), tracks[i][1]);
            d->SetTrackStart(std::uint32_t(i), tracks[i][2]);
            d->SetTrackLength(std::uint32_t(i), tracks[i][3]);
            // The stream must cover pregaps as well as tracks. For {1, 150, 0, 10} and {3, 0, 10,
            // 10} the sum is 160 + 10 = 170 blocks. The start positions don't enter into it.
            blocks += tracks[i][1] + tracks[i][3];
        }
        Ref<IBlockReadStream> zeros =
            Ref<IBlockReadStream>::adopt(ProjectManager()->CreateNullBlockStream(2352, std::uint64_t(blocks), nullptr));
        Ref<ISessionData> data = Ref<ISessionData>::adopt(new CSessionData_Impl(d.get(), zeros.get()));
        image->AddSession(data.get(), nullptr);
    }
    return Ref<ISessionedDiscImage>(image.get());
}

// Raw blocks of zeros: `count` announced, only the first `delivers` given, after which the
// stream says it is at its end without failing.
class ShortBlockStream final : public CInterface_Impl<IBlockReadStream, iid::BlockReadStream> {
public:
    // The caller has to keep delivers at or below count, as nothing here checks it. With both
    // equal the stream is an ordinary one full of zeros, which the tests use as their
    // counter-check.
    ShortBlockStream(std::uint64_t count, std::uint64_t delivers) : count_(count), delivers_(delivers) {}
    void* QuerySource(std::int32_t) override { return nullptr; }
    std::uint64_t GetBlockSize() override { return 2352; }
    std::uint64_t GetBlockCount() override { return count_; }
    std::uint64_t GetSizeInBytes() override { return count_ * 2352; }
    bool Rewind() override { return block_ = 0, true; }
    std::uint64_t Read(void* buffer, std::uint64_t blocks) override
    {
        // The position never passes the number delivered, as Read and Skip both stop there, so
        // this unsigned difference can't wrap. With 160 delivered and the position at 150, a read
        // of 20 blocks gives 10 and answers 23520 bytes.
        const std::uint64_t n = std::min(blocks, delivers_ - block_);
        std::memset(buffer, 0, std::size_t(n * 2352));
        block_ += n;
        return n * 2352;
    }
    bool Skip(std::uint64_t blocks) override
    {
        // A skip is all or nothing: one that reaches beyond the delivered blocks leaves the
        // position where it was.
        if (blocks > delivers_ - block_)
            return false;
        block_ += blocks;
        return true;
    }
    // The end is where delivery stops, not at the announced count. As HasFailed stays false too, a
    // reader notices the gap only by comparing what it received with GetBlockCount.
    bool IsEOF() override { return block_ >= delivers_; }
    bool HasFailed() override { return false; }
    bool IsReadable() override { return true; }
    std::uint64_t GetPosition() override { return block_; }
    std::uint64_t GetPositionInBytes() override { return block_ * 2352; }
    std::uint64_t GetReadGranularity() override { return kNoReadGranularity; }

private:
    std::uint64_t count_, delivers_, block_ = 0;
};

// One Mode 1 track of `length` raw blocks behind a pregap of 150, over the given blocks.
Ref<ISessionedDiscImage> imageOver(IBlockReadStream* blocks, std::int32_t length)
{
    // The length leaves out the pregap, so the blocks passed in have to number 150 + length: a
    // track of 100 needs a stream of 250.
    Ref<CSessionDesc_Impl> d = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl);
    d->SetReadMode(0);
    d->SetBlockSize(2352);
    d->SetTrackCount(1);
    d->SetTrackMode(0, 1);
    d->SetPregap(0, 150);
    d->SetTrackStart(0, 0);
    d->SetTrackLength(0, length);
    Ref<ISessionData> data = Ref<ISessionData>::adopt(new CSessionData_Impl(d.get(), blocks));
    Ref<CSessionedDiscImage_Impl> image = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl);
    image->AddSession(data.get(), nullptr);
    return Ref<ISessionedDiscImage>(image.get());
}

// Each test works on files named after itself, so a leftover from one can't be taken for the
// output of another.
class IsoImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        stem_ = pathOf(L"iso_" + std::wstring(name, name + std::strlen(name)));
    }
    void TearDown() override
    {
        // The .tmp name is removed as well, in case a failed test left one behind. For files that
        // don't exist the delete merely fails, and its result is ignored.
        for (const wchar_t* suffix : {L".in.iso", L".out.iso", L".out.iso.tmp"})
            DeleteFileW((stem_ + suffix).c_str());
    }
    std::wstring in() const { return stem_ + L".in.iso"; }
    std::wstring out() const { return stem_ + L".out.iso"; }

    Ref<ISessionedDiscImage> read(const std::wstring& path, IStatusDevice* status = nullptr)
    {
        return Ref<ISessionedDiscImage>::adopt(ReadIsoImage(urlOf(path).get(), status));
    }
    // Writes to the same output path on each call, so a test that checks for absence after several
    // writes has to delete the earlier output first.
    bool write(ISessionedDiscImage* image, IStatusDevice* status = nullptr)
    {
        return WriteIsoImage(urlOf(out()).get(), image, status);
    }

    std::wstring stem_;
};

TEST_F(IsoImage, OnlyWholeSectorsAreRecognised)
{
    // The size has to be a multiple of 2048 and not zero. All files hold the same filler byte, so
    // the two accepted ones show that the contents play no part in the decision.
    const struct {
        std::size_t size;
        bool iso;
    } cases[] = {{0, false}, {2047, false}, {2049, false}, {2048, true}, {2048 * 1000, true}};
    for (const auto& c : cases) {
        writeAll(in(), Bytes(c.size, 0x41));
        EXPECT_EQ(ProbeIsoImage(urlOf(in()).get()), c.iso) << c.size;
    }
    // A path with no file behind it gives false from the probe and null from the reader.
    EXPECT_FALSE(ProbeIsoImage(urlOf(stem_ + L".missing.iso").get()));
    EXPECT_FALSE(read(stem_ + L".missing.iso"));
}

TEST_F(IsoImage, TheFileBecomesOneMode1TrackOfRawSectorsBehindAZeroPregap)
{
    const Bytes file = pattern(2048 * 1000, 5);
    writeAll(in(), file);
    Ref<ISessionedDiscImage> image = read(in());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->GetSessionCount(), 1);
    Ref<ISessionData> session = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<ISessionDescriptor> d = Ref<ISessionDescriptor>::adopt(session->GetDescriptor());
    EXPECT_EQ(d->GetReadMode(), 0);
    EXPECT_EQ(d->GetBlockSize(), 2352);
    ASSERT_EQ(d->GetTrackCount(), 1);
    // Gathered into one list so that a mismatch shows all the fields together. The track's length
    // of 1000 leaves out the pregap of 150, while the stream checked below holds both.
    const std::int32_t track[] = {d->GetTrackNumber(0), d->GetTrackMode(0), d->GetControl(0), d->GetSectorFormat(0),
                                  d->GetPregap(0),      d->GetTrackStart(0), d->GetTrackLength(0)};
    EXPECT_EQ(std::vector<std::int32_t>(std::begin(track), std::end(track)),
              (std::vector<std::int32_t>{1, 1, 4, 8, 150, 0, 1000}));
    EXPECT_TRUE(Ref<IDiscImageVerifier>::adopt(image->GetVerifier(0)));

    std::uint64_t blockSize = 0;
    const Bytes raw = sessionBytes(image.get(), &blockSize);
    EXPECT_EQ(blockSize, 2352u);
    // The pregap is part of the session's stream: 150 + 1000 blocks of 2352 bytes. A reader that
    // left it out would shift each sector compared below.
    ASSERT_EQ(raw.size(), 1150u * 2352);
    EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 150 * 2352), Bytes(150 * 2352, 0));
    for (std::size_t k = 0; k < 1000; ++k) {
        // Sector k of the file lies behind the pregap, so sector 0 begins at byte 150 * 2352 =
        // 352800. Of its 2352 bytes, 16 come before the data, 2048 are the file's and 288 follow.
        const auto sector = raw.begin() + std::ptrdiff_t((150 + k) * 2352);
        ASSERT_EQ(Bytes(sector + 16, sector + 2064), Bytes(file.begin() + std::ptrdiff_t(k * 2048),
                                                          file.begin() + std::ptrdiff_t(k * 2048 + 2048)))
            << "sector " << k;
        // The image carries only the user data: the bytes around it stay zero and are not computed
        // on reading.
        ASSERT_EQ(Bytes(sector, sector + 16), Bytes(16, 0)) << "sector " << k;
        ASSERT_EQ(Bytes(sector + 2064, sector + 2352), Bytes(288, 0)) << "sector " << k;
    }
}

TEST_F(IsoImage, AFileReadAndWrittenBackIsTheSameFileWithRisingProgress)
{
    const std::wstring testdata = []{
        const char* dir = ORBX_TESTDATA_DIR "/libcdio/";
        return std::wstring(dir, dir + std::strlen(dir));
    }();
    for (const wchar_t* name : {L"copying.iso", L"joliet.iso", L"multi_extent_8k.iso"}) {
        std::wstring source = testdata + name;
        // The test data path comes with forward slashes; under Wine drive Z: leads to the Unix
        // root, and the path behind it is given in Windows form.
        for (wchar_t& c : source)
            if (c == L'/')
                c = L'\\';
        const Bytes original = readAll(L"Z:" + source);
        // Stops here if the file can't be read, because an empty original would make the later
        // comparison meaningless.
        ASSERT_FALSE(original.empty()) << "missing test image";
        Ref<ISessionedDiscImage> image = read(L"Z:" + source);
        ASSERT_TRUE(image);
        Ref<CopyStatus> status = Ref<CopyStatus>::adopt(new CopyStatus);
        ASSERT_TRUE(write(image.get(), status.get()));
        EXPECT_EQ(readAll(out()), original);
        ASSERT_GE(status->progress.size(), 2u);
        EXPECT_EQ(status->progress.front(), 0);
        EXPECT_EQ(status->progress.back(), 100);
        // The last pair is left out on purpose: all reports before the final one must rise
        // strictly, but the closing 100 may repeat. Thus 0, 50, 100, 100 passes and 0, 50, 50, 100
        // doesn't.
        for (std::size_t i = 1; i + 1 < status->progress.size(); ++i)
            EXPECT_LT(status->progress[i - 1], status->progress[i]);
        EXPECT_FALSE(exists(out() + L".tmp"));
    }
}

// The copy goes in steps of a percent of the image through a read-ahead of 2048 sectors: an
// image that ends inside a step, on the read-ahead's size or on one sector comes back whole.
TEST_F(IsoImage, AnImageOfAnySizeIsWrittenBackByteForByte)
{
    // 2611 sectors run 563 past the read-ahead's 2048 and are no multiple of 100, so neither the
    // buffer nor the percent steps come out even. The count also seeds the pattern, which gives
    // each round its own contents.
    for (const std::size_t count : {std::size_t(1), std::size_t(2048), std::size_t(2611)}) {
        const Bytes file = pattern(2048 * count, std::uint32_t(count));
        writeAll(in(), file);
        Ref<ISessionedDiscImage> image = read(in());
        ASSERT_TRUE(image) << count;
        ASSERT_TRUE(write(image.get())) << count;
        const Bytes written = readAll(out());
        ASSERT_EQ(written.size(), file.size()) << count;
        EXPECT_TRUE(written == file) << count;
    }
}

TEST_F(IsoImage, ImagesThatAreNotOneMode1TrackAreRefusedAndNothingIsMade)
{
    const struct {
        const char* what;
        Ref<ISessionedDiscImage> image;
    } cases[] = {
        {"mode 1 and audio", imageOf({{1, 150, 0, 10}, {3, 0, 10, 10}})},
        {"audio first", imageOf({{3, 150, 0, 10}})},
        {"mode 2", imageOf({{2, 150, 0, 10}})},
        {"no session", imageOf({}, 0)},
        {"two sessions", imageOf({{1, 150, 0, 10}}, 2)},
        {"no track", imageOf({})},
    };
    // An image from the same builder with one Mode 1 track has to be accepted first; otherwise the
    // refusals below could come from the builder and not from the track layout. Its output holds
    // 10 sectors, without the pregap.
    ASSERT_TRUE(write(imageOf({{1, 150, 0, 10}}).get()));
    EXPECT_EQ(readAll(out()), Bytes(10 * 2048, 0));
    // This output must go before the loop, or the checks that nothing was made would find it.
    DeleteFileW(out().c_str());
    for (const auto& c : cases) {
        EXPECT_FALSE(write(c.image.get())) << c.what;
        EXPECT_FALSE(exists(out())) << c.what;
    }
}

TEST_F(IsoImage, AnAbortLeavesNoOutputAndAFileThatStoodThereUnchanged)
{
    writeAll(in(), pattern(2048 * 300, 1));
    Ref<ISessionedDiscImage> image = read(in());
    ASSERT_TRUE(image);
    // Poll 1 stops the copy at the first chance, poll 5 some way in.
    for (int abortAt : {1, 5}) {
        Ref<CopyStatus> status = Ref<CopyStatus>::adopt(new CopyStatus(abortAt));
        EXPECT_FALSE(write(image.get(), status.get())) << abortAt;
        // Equality shows that the writer took the first yes as final: one more poll of that kind
        // would raise the count above abortAt.
        EXPECT_EQ(status->polls, abortAt);
        EXPECT_FALSE(exists(out())) << abortAt;
        // The last report must not claim completion. Reading it needs at least one kind 5 report
        // to have come before the stop.
        EXPECT_NE(status->progress.back(), 100);
    }
    // 777 bytes is no whole number of sectors, so the old file can't be confused with any image
    // output, finished or partial.
    const Bytes standing = pattern(777, 9);
    writeAll(out(), standing);
    Ref<CopyStatus> status = Ref<CopyStatus>::adopt(new CopyStatus(3));
    EXPECT_FALSE(write(image.get(), status.get()));
    EXPECT_EQ(readAll(out()), standing);
    EXPECT_FALSE(exists(out() + L".tmp"));
}

TEST_F(IsoImage, AUrlWithoutAWriteStreamIsRefusedAndNothingIsDeleted)
{
    Ref<RefusingCreator> creator = Ref<RefusingCreator>::adopt(new RefusingCreator);
    // The list of creators belongs to the global manager and outlives this test. Nothing between
    // adding and removing can leave the test early, so the creator doesn't stay behind for later
    // ones.
    Ref<IMultiWriteStreamCreator> all = queryAs<IMultiWriteStreamCreator>(ProjectManager(), iid::MultiWriteStreamCreator);
    ASSERT_TRUE(all);
    all->AddWriteStreamCreator(creator.get());
    EXPECT_FALSE(WriteIsoImage(formattest::str("mmcdisc:/1/0/0").get(), imageOf({{1, 150, 0, 10}}).get(), nullptr));
    all->RemoveWriteStreamCreator(creator.get());
    // No stream was made, so there is no output of the writer's own to clear away; a delete here
    // could hit something that was there before.
    EXPECT_EQ(creator->deletes, 0);
}

TEST_F(IsoImage, AStreamThatTakesLessThanTheImageLeavesNoOutput)
{
    constexpr std::size_t kSize = 300 * 2048;
    const Bytes data = pattern(kSize, 3);
    writeAll(in(), data);
    Ref<ISessionedDiscImage> image = read(in());
    ASSERT_TRUE(image);
    // The limits cover a stream that takes nothing, one that ends 100 bytes into the eleventh
    // sector and one that lacks only the last byte. The final case has exactly the image's 614400
    // bytes of room and must succeed, which shows that the others fail for lack of room.
    const struct {
        Giving giving;
        std::size_t limit;
    } cases[] = {
        {Giving::Fails, 0},
        {Giving::Fails, 10 * 2048 + 100},
        {Giving::Fails, kSize - 1},
        {Giving::ShortCount, 0},
        {Giving::ShortCount, 10 * 2048 + 100},
        {Giving::ShortCount, kSize - 1},
        {Giving::ShortCount, kSize},
    };
    Ref<IMultiWriteStreamCreator> all = queryAs<IMultiWriteStreamCreator>(ProjectManager(), iid::MultiWriteStreamCreator);
    ASSERT_TRUE(all);
    for (const auto& c : cases) {
        const bool whole = c.limit == kSize;
        Ref<FaultyCreator> creator = Ref<FaultyCreator>::adopt(new FaultyCreator(c.giving, c.limit));
        all->AddWriteStreamCreator(creator.get());
        // The creator is removed straight after this call and before the checks, so the ASSERT
        // below can't leave it registered.
        const bool written = WriteIsoImage(formattest::str("faulty:out.iso").get(), image.get(), nullptr);
        all->RemoveWriteStreamCreator(creator.get());
        const auto what = ::testing::Message() << (c.giving == Giving::Fails ? "fails" : "short count") << " at "
                                               << c.limit;
        EXPECT_EQ(written, whole) << what;
        // A failed write must delete its output exactly once, and a complete one must not delete
        // it at all.
        EXPECT_EQ(creator->deletes, whole ? 0 : 1) << what;
        // Proves that the copy got as far as asking for a stream, so a refusal for some earlier
        // reason wouldn't count as a pass.
        ASSERT_TRUE(creator->stream) << what;
        if (whole) {
            EXPECT_EQ(creator->stream->bytes, data);
        }
    }
}

TEST_F(IsoImage, ASourceThatEndsBeforeItsSizeLeavesNoFileAndAFileThatStoodThereUnchanged)
{
    // 150 pregap blocks and 100 of the track, of which the source delivers only the first.
    const Bytes standing = pattern(777, 9);
    // 160 stops after 10 of the track's 100 blocks, 249 just one block before the end. In neither
    // case does the stream report a failure, so the writer has to count.
    for (const std::uint64_t delivered : {std::uint64_t(160), std::uint64_t(249)}) {
        Ref<ShortBlockStream> blocks = Ref<ShortBlockStream>::adopt(new ShortBlockStream(250, delivered));
        writeAll(out(), standing);
        EXPECT_FALSE(write(imageOver(blocks.get(), 100).get())) << delivered;
        EXPECT_EQ(readAll(out()), standing) << delivered;
        EXPECT_FALSE(exists(out() + L".tmp")) << delivered;
    }
    DeleteFileW(out().c_str());
    // The same set-up with all 250 blocks delivered must succeed, so the refusals above are due to
    // the missing blocks. The old file is deleted first so that the comparison sees a new one.
    Ref<ShortBlockStream> blocks = Ref<ShortBlockStream>::adopt(new ShortBlockStream(250, 250));
    ASSERT_TRUE(write(imageOver(blocks.get(), 100).get()));
    EXPECT_EQ(readAll(out()), Bytes(100 * 2048, 0));
}

// The Wine half of the genisoimage pair: ORBX_ISO_PAIR_DIR holds in.iso; its image is saved as
// in.vordisc, loaded back, and written as out.iso there for check_iso_roundtrip.sh to judge
// with cmp, isoinfo and 7zz.
TEST(IsoGenisoimagePair, WritesBackTheImageGenisoimageMade)
{
    const char* dir = std::getenv("ORBX_ISO_PAIR_DIR");
    // An unset and an empty variable both skip the test, which ends here and touches no files.
    if (!dir || !*dir)
        GTEST_SKIP() << "genisoimage was missing at configure time";
    std::wstring folder(dir, dir + std::strlen(dir));
    for (wchar_t& c : folder)
        if (c == L'/')
            c = L'\\';
    folder = L"Z:" + folder;
    const Bytes original = readAll(folder + L"\\in.iso");
    ASSERT_FALSE(original.empty());
    const auto n = std::int32_t(original.size() / 2048);

    Ref<ISessionedDiscImage> image =
        Ref<ISessionedDiscImage>::adopt(ReadIsoImage(urlOf(folder + L"\\in.iso").get(), nullptr));
    ASSERT_TRUE(image);
    Ref<ISessionData> session = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<ISessionDescriptor> d = Ref<ISessionDescriptor>::adopt(session->GetDescriptor());
    EXPECT_EQ(d->GetTrackLength(0), n);
    Ref<IBlockReadStream> raw = Ref<IBlockReadStream>::adopt(session->GetStream());
    // The stream counts the pregap too, so it has 150 blocks more than the file has sectors.
    EXPECT_EQ(raw->GetBlockCount(), std::uint64_t(150 + n));

    // Through the library's own disc-image file and back.
    Ref<IString> saved = wstr((folder + L"\\in.vordisc").c_str());
    ASSERT_TRUE(WriteOrbxDiscImage(saved.get(), image.get(), nullptr));
    Ref<IInterface> reloaded = Ref<IInterface>::adopt(ReadOrbxDiscImage(saved.get(), nullptr));
    // The loader answers a general interface, so the image has to be asked for by its number; a
    // null result means that the file held something else.
    Ref<ISessionedDiscImage> again = queryAs<ISessionedDiscImage>(reloaded.get(), iid::SessionedDiscImage);
    ASSERT_TRUE(again);

    // An out.iso from an earlier run would let the comparison pass without a write, so it goes
    // first.
    DeleteFileW((folder + L"\\out.iso").c_str());
    ASSERT_TRUE(WriteIsoImage(urlOf(folder + L"\\out.iso").get(), again.get(), nullptr));
    EXPECT_EQ(readAll(folder + L"\\out.iso"), original);
}

} // namespace

// An image over many small files, as a folder's image has them: the file streams in one
// concatenation behind the pregap, read by the save as sectors. The files are 4096 bytes, so
// the sectors are the files' bytes one after the other.
class PrefetchedFiles {
public:
    explicit PrefetchedFiles(std::size_t count) : dir_(pathOf(L"prefetched_tree"))
    {
        CreateDirectoryW(dir_.c_str(), nullptr);
        IManager* m = ProjectManager();
        std::vector<Ref<IReadStream>> parts;
        // The pregap is 150 sectors of 2048 zero bytes at this stage, because the chain is cut
        // into sectors and widened to raw blocks only afterwards.
        parts.push_back(Ref<IReadStream>::adopt(m->CreateNullStream(150 * 2048, nullptr)));
        for (std::size_t i = 0; i < count; ++i) {
            // The seed changes with the index, so files read in the wrong order or twice would
            // show up in the comparison.
            const Bytes bytes = pattern(4096, std::uint32_t(i + 7));
            paths.push_back(dir_ + L"\\f" + std::to_wstring(i) + L".bin");
            writeAll(paths.back(), bytes);
            // Collects what the written ISO has to contain: the files in order, without the
            // pregap. For 3000 files that is 12288000 bytes or 6000 sectors.
            all.insert(all.end(), bytes.begin(), bytes.end());
            parts.push_back(Ref<IReadStream>::adopt(m->CreateFileReadStream(wstr(paths.back().c_str()).get(), 0, 0, nullptr)));
        }
        // The call takes plain pointers, and the references in parts keep the streams alive while
        // it runs.
        std::vector<IReadStream*> raw;
        for (const Ref<IReadStream>& part : parts)
            raw.push_back(part.get());
        Ref<IReadStream> chain = Ref<IReadStream>::adopt(m->CreateConcatReadStream(raw.data(), std::uint32_t(raw.size()), nullptr));
        Ref<IBlockReadStream> sectors = Ref<IBlockReadStream>::adopt(m->CreateNormal2BlockStream(chain.get(), 2048, nullptr));
        // imageOver describes blocks of 2352 bytes, so the 2048-byte sectors have to be converted
        // to raw Mode 1 before they can back the track.
        Ref<IBlockReadStream> blocks = Ref<IBlockReadStream>::adopt(
            CreateSectorFormatConverter(sectors.get(), sector_format::Mode1, read_mode::Raw, false, nullptr));
        image = imageOver(blocks.get(), std::int32_t(all.size() / 2048));
    }
    ~PrefetchedFiles()
    {
        // The image goes first, because its streams may still hold the files open, which could
        // make the deletes fail; the directory can be removed only once it is empty.
        image.reset();
        for (const std::wstring& path : paths)
            DeleteFileW(path.c_str());
        RemoveDirectoryW(dir_.c_str());
    }

    std::vector<std::wstring> paths;
    Bytes all;
    Ref<ISessionedDiscImage> image;

private:
    std::wstring dir_;
};

TEST_F(IsoImage, FilesReadAheadOnThreadsGiveTheSameImageAndAnAbortLeavesNoThreadOrHandle)
{
    // The first case copies without prefetch threads and sets the reference, the second must give
    // the same bytes with three, and the third stops at the third poll while three are allowed.
    const struct {
        int abortAt;
        std::uint32_t prefetchThreads;
    } cases[] = {{0, 0}, {0, 3}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "abort at poll " << c.abortAt << ", " << c.prefetchThreads << " threads");
        // The thread count is a global setting. It is put back right after the write and before
        // the first ASSERT, so a failure doesn't carry it into other tests.
        const std::uint32_t before = FilePrefetchThreads();
        SetFilePrefetchThreads(c.prefetchThreads);
        PrefetchedFiles files(3000);
        // The counter keeps running from one round to the next, so only the difference to this
        // value says what the present round has read.
        const std::uint64_t readBefore = GetFilePrefetchCounters().filesRead;
        Ref<CopyStatus> status = Ref<CopyStatus>::adopt(new CopyStatus(c.abortAt));
        const bool written = write(files.image.get(), status.get());
        SetFilePrefetchThreads(before);
        if (c.abortAt == 0) {
            ASSERT_TRUE(written);
            EXPECT_EQ(readAll(out()), files.all);
            if (c.prefetchThreads)
                EXPECT_GT(GetFilePrefetchCounters().filesRead, readBefore);
            EXPECT_EQ(GetFilePrefetchCounters().threads, 0u);
        } else {
            EXPECT_FALSE(written);
            EXPECT_FALSE(exists(out()));
            // The image keeps its streams, but the save's end rewinds them: the prefetch has
            // stopped by the time the save answers.
            EXPECT_EQ(GetFilePrefetchCounters().threads, 0u);
            EXPECT_EQ(GetFilePrefetchCounters().heldBytes, 0u);
            // The stop must also reach the read-ahead: had it gone on to the end, the difference
            // would come to all 3000 files.
            EXPECT_LT(GetFilePrefetchCounters().filesRead - readBefore, files.paths.size());
        }
        for (const std::wstring& path : files.paths) {
            // Share mode 0 asks for the file exclusively, so the open fails as long as another
            // handle is still there. Success on each path shows that the copy left none open.
            HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            EXPECT_NE(h, INVALID_HANDLE_VALUE);
            // One file that can't be opened is enough to fail the test; going on could repeat the
            // message thousands of times.
            if (h == INVALID_HANDLE_VALUE)
                break;
            CloseHandle(h);
        }
        // Letting go of the image must leave no prefetched bytes behind, after a full copy as well
        // as after a stopped one.
        files.image.reset();
        EXPECT_EQ(GetFilePrefetchCounters().heldBytes, 0u);
        // The aborted round checks that no output exists, so the file from the round before it
        // must be gone by then.
        DeleteFileW(out().c_str());
    }
}
