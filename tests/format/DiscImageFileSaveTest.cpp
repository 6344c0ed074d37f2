// Saving disc-image files on disk: the forms read back by the file's reader, part files and
// the version they force, and saves that fail without harming what stood there.
#include "DiscImageWriterSupport.h"
#include "FormatTestSupport.h"

#include "chf/LittleEndian.h"
#include "core/CInterface_Impl.h"
#include "orbx/OrbxExports.h"
#include "core/Win32.h"
#include "format/DiscImageFileReader.h"
#include "format/DiscImageFileWriter.h"
#include "image/CDiscImageFragment_Impl.h"
#include "image/CFragmentedDiscImage_Impl.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageFragment.h"
#include "orbx/IFragmentedDiscImage.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionedDiscImage.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <set>

namespace {

using namespace orbx;
using namespace writertest;
using formattest::wstr;

// Saves images built in memory with WriteOrbxDiscImage into a folder of the test's own, loads them
// back with ReadOrbxDiscImage and compares blocks, part names and version words. Block contents
// depend on the block's address, so data stored in the wrong place is noticed. The fixture
// replaces the library's sleep and clock functions for the length of a test and puts them back at
// the end, along with the part size. Tests of failing saves first store a good image, then check
// that its files are byte for byte the same and that nothing else lies in the folder.
constexpr std::uint32_t kBlock = 2048;
using Bytes = std::vector<unsigned char>;

// The read-ahead of the one-session form pauses while its consumer waits: here a pause only
// yields to the other threads and moves a clock of the test's own.
std::atomic<std::int64_t> gMicros{1'000'000'000};
// The time moves only when testSleep is called, so waits in the library depend on the pauses asked
// for and not on the speed of the machine.
std::int64_t testClock() { return gMicros.load(); }
// A pause of 5 ms adds 5000 to the clock and returns after giving up the time slice. The counter
// is atomic because the pauses come from more than one thread.
void testSleep(std::uint32_t ms)
{
    gMicros += std::int64_t(ms) * 1000;
    SwitchToThread();
}

class DiscImageFileSave : public ::testing::Test {
protected:
    // The set functions return what was installed before, and the members keep that for the
    // destructor.
    DiscImageFileSave()
        : previousSleep_(tavu::win32::setSleepFunction(testSleep)), previousClock_(tavu::win32::setClockFunction(testClock))
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        static int counter = 0;
        // The process id keeps parallel runs apart, and the counter keeps apart the tests of one
        // run.
        folder_ = std::wstring(temp) + L"orbx_discimage_" + std::to_wstring(GetCurrentProcessId()) + L"_"
                  + std::to_wstring(++counter);
        CreateDirectoryW(folder_.c_str(), nullptr);
    }
    // Runs after the test body has released its images, so their streams no longer hold the files
    // open. The files go first because RemoveDirectoryW works only on an empty folder.
    ~DiscImageFileSave() override
    {
        OverrideDiscImagePartSize(0);
        for (const std::wstring& name : files())
            DeleteFileW((folder_ + L"\\" + name).c_str());
        RemoveDirectoryW(folder_.c_str());
        tavu::win32::setSleepFunction(previousSleep_);
        tavu::win32::setClockFunction(previousClock_);
    }

    std::wstring path(const wchar_t* name) const { return folder_ + L"\\" + name; }

    // The names in the folder.
    std::set<std::wstring> files() const
    {
        std::set<std::wstring> names;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((folder_ + L"\\*").c_str(), &data);
        // A folder that cannot be listed gives the same empty set as an empty one.
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do {
            const std::wstring name = data.cFileName;
            if (name != L"." && name != L"..")
                names.insert(name);
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return names;
    }

    // A file that cannot be opened reads as empty, so comparing it with stored bytes fails instead
    // of stopping the test.
    static Bytes readAll(const std::wstring& file)
    {
        Bytes bytes;
        HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return bytes;
        bytes.resize(GetFileSize(h, nullptr));
        DWORD got = 0;
        if (!bytes.empty())
            ReadFile(h, bytes.data(), DWORD(bytes.size()), &got, nullptr);
        CloseHandle(h);
        return bytes;
    }

    // The image is passed as the interface the writer takes. The status is the caller's, so a test
    // can set an abort in it beforehand and read the messages afterwards.
    bool save(const wchar_t* name, IInterface* image, RecordingStatus& status)
    {
        Ref<IDiscImage> disc = queryAs<IDiscImage>(image, iid::DiscImage);
        return WriteOrbxDiscImage(wstr(path(name).c_str()).get(), disc.get(), &status);
    }

    Ref<IInterface> load(const wchar_t* name)
    {
        // The image's streams keep the status device: the default one outlives them.
        return Ref<IInterface>::adopt(ReadOrbxDiscImage(wstr(path(name).c_str()).get(), nullptr));
    }

private:
    tavu::win32::SleepFunction previousSleep_;
    tavu::win32::ClockFunction previousClock_;
    std::wstring folder_;
};

// One session with one track from block 0, holding the blocks with addresses 0 to blocks - 1.
// Reading it back must therefore give blocksAt(0, blocks, kBlock).
Ref<CSessionedDiscImage_Impl> sessioned(std::int64_t blocks)
{
    auto image = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl);
    Ref<CSessionDesc_Impl> d = descriptor(kBlock, 4, {{1, 0, 0, std::int32_t(blocks)}});
    Ref<IBlockReadStream> stream = blockStream(blocksAt(0, blocks, kBlock), kBlock);
    auto data = Ref<CSessionData_Impl>::adopt(new CSessionData_Impl(d.get(), stream.get()));
    image->AddSession(data.get(), nullptr);
    return image;
}

// A run of count blocks beginning at block address start.
struct Fragment {
    std::int64_t start, count;
};

// The track runs from the pregap to the highest end of a fragment, and the weights are shares of
// all blocks. For {300, 100}, {0, 100}, {100, 200} both total and end are 400 and the weights
// 0.25, 0.25 and 0.5; with a pregap of 150 and an end of 400, the track is 250 blocks long.
Ref<CFragmentedDiscImage_Impl> fragmented(const std::vector<Fragment>& fragments, bool oneSession,
                                          std::int32_t pregap = 0)
{
    auto image = Ref<CFragmentedDiscImage_Impl>::adopt(new CFragmentedDiscImage_Impl);
    std::int64_t total = 0, end = 0;
    for (const Fragment& f : fragments) {
        total += f.count;
        end = std::max(end, f.start + f.count);
    }
    Ref<CSessionDesc_Impl> d = descriptor(kBlock, 4, {{1, pregap, pregap, std::int32_t(end - pregap)}});
    image->AddSessionDescriptor(d.get());
    for (const Fragment& f : fragments) {
        Ref<IBlockReadStream> stream = blockStream(blocksAt(f.start, f.count, kBlock), kBlock);
        auto fragment = Ref<CDiscImageFragment_Impl>::adopt(
            new CDiscImageFragment_Impl(f.start, stream.get(), 0, double(f.count) / double(total)));
        image->AddFragment(fragment.get());
    }
    // Closes the sequence after the last fragment, so that a consumer comes to an end instead of
    // waiting for more.
    image->EndFragments();
    // The flag chooses the form the writer stores: true for one session with the blocks in address
    // order, false for the fragments as they are.
    image->SetSecondImageFlag(oneSession);
    return image;
}

// A producer that refuses to go on before its first fragment.
class RefusingImage : public CFragmentedDiscImage_Impl {
protected:
    // Stands for a producer that fails midway: the writer has already begun when it learns that no
    // fragment will come.
    bool BeforeNextFragment() override { return false; }
};

// Reads at most 64 blocks at a time, so 400 blocks take six full reads and one of 16. Read counts
// in blocks but returns bytes; a return of 0 ends the loop, and the result is cut to what arrived.
Bytes readBlocks(IBlockReadStream* stream)
{
    Bytes all(static_cast<std::size_t>(stream->GetSizeInBytes()));
    stream->Rewind();
    std::size_t at = 0;
    while (at < all.size()) {
        const std::uint64_t got = stream->Read(all.data() + at, std::min<std::uint64_t>(64, (all.size() - at) / kBlock));
        if (!got)
            break;
        at += static_cast<std::size_t>(got);
    }
    all.resize(at);
    return all;
}

// An image without sessions, a missing session or a missing stream gives empty bytes, so the
// comparison in the test fails without a null pointer being used.
Bytes sessionBytes(IInterface* loaded, std::int32_t i = 0)
{
    Ref<ISessionedDiscImage> image = queryAs<ISessionedDiscImage>(loaded, iid::SessionedDiscImage);
    Ref<ISessionData> data = image ? Ref<ISessionData>::adopt(image->GetSessionData(i)) : nullptr;
    Ref<IBlockReadStream> stream = data ? Ref<IBlockReadStream>::adopt(data->GetStream()) : nullptr;
    return stream ? readBlocks(stream.get()) : Bytes{};
}

std::uint32_t versionOf(const Bytes& file)
{
    // "VERS" is the first chunk: its second word at 16 + 12 + 4.
    return file.size() >= 36 ? chf::loadLE32(file.data() + 32) : 0;
}

TEST_F(DiscImageFileSave, FragmentFormReadsBackWithWeightsByBlockCount)
{
    RecordingStatus status;
    // The fragments are out of address order on purpose, since this form has to keep the order in
    // which they were added.
    Ref<CFragmentedDiscImage_Impl> image = fragmented({{300, 100}, {0, 100}, {100, 200}}, false);
    ASSERT_TRUE(save(L"fragments.vordisc", image.get(), status));
    // The file must stand alone: a temporary part left by the save would show up here.
    EXPECT_EQ(files(), std::set<std::wstring>{L"fragments.vordisc"});
    Ref<IInterface> loaded = load(L"fragments.vordisc");
    Ref<IFragmentedDiscImage> back = queryAs<IFragmentedDiscImage>(loaded.get(), iid::FragmentedDiscImage);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->SelectQueue(0));
    const Fragment expected[] = {{300, 100}, {0, 100}, {100, 200}};
    // The file does not store weights, so the reader works them out from the block counts: 100,
    // 100 and 200 of 400.
    const double weights[] = {0.25, 0.25, 0.5};
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(back->Next(0), kNextAdvanced) << i;
        Ref<IDiscImageFragment> fragment = Ref<IDiscImageFragment>::adopt(back->GetCurrentFragment());
        EXPECT_EQ(fragment->GetStart(), expected[i].start);
        EXPECT_DOUBLE_EQ(fragment->GetWeight(), weights[i]);
        Ref<IBlockReadStream> stream = Ref<IBlockReadStream>::adopt(fragment->GetStream());
        EXPECT_EQ(readBlocks(stream.get()), blocksAt(expected[i].start, expected[i].count, kBlock));
    }
    EXPECT_EQ(back->Next(0), kNextEnded);
}

TEST_F(DiscImageFileSave, OneSessionFormStoresTheBlocksByAddress)
{
    struct Case {
        std::int32_t pregap;
        std::vector<Fragment> fragments;
        std::int64_t blocks;
    };
    // Both cases deliver the blocks out of order. The second has a pregap, whose 150 blocks arrive
    // last and belong to the stored data all the same.
    const Case cases[] = {
        {0, {{300, 100}, {0, 100}, {100, 200}}, 400},
        {150, {{150, 250}, {0, 150}}, 400},
    };
    for (const Case& c : cases) {
        RecordingStatus status;
        Ref<CFragmentedDiscImage_Impl> image = fragmented(c.fragments, true, c.pregap);
        // The second round saves over the file of the first. The loaded image is local to the loop
        // body, so its streams are gone by then.
        ASSERT_TRUE(save(L"one.vordisc", image.get(), status)) << c.pregap;
        EXPECT_EQ(versionOf(readAll(path(L"one.vordisc"))), 1u);
        Ref<IInterface> loaded = load(L"one.vordisc");
        // The data must begin with block 0, although the fragment at 0 was not the first to be
        // delivered.
        EXPECT_EQ(sessionBytes(loaded.get()), blocksAt(0, c.blocks, kBlock)) << c.pregap;
        Ref<ISessionedDiscImage> back = queryAs<ISessionedDiscImage>(loaded.get(), iid::SessionedDiscImage);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->GetSessionCount(), 1);
        Ref<ISessionData> data = Ref<ISessionData>::adopt(back->GetSessionData(0));
        Ref<ISessionDescriptor> layout = Ref<ISessionDescriptor>::adopt(data->GetDescriptor());
        // For the second case this is 400 - 150 = 250, while the stored data still has all 400
        // blocks.
        EXPECT_EQ(layout->GetTrackLength(0), c.blocks - c.pregap) << "the stored blocks after the pregap";
        const std::vector<std::int32_t> progress = status.progress(5);
        // The progress may stand still but not go back, and it has to finish at 100.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_EQ(progress.back(), 100);
    }
}

TEST_F(DiscImageFileSave, AnAbortedOneSessionSaveLeavesNoFile)
{
    RecordingStatus status;
    // The abort is raised at the first poll, so the save stops while its temporary file is still
    // being written.
    status.abortKind = 1;
    status.abortAtPoll = 1;
    Ref<CFragmentedDiscImage_Impl> image = fragmented({{0, 130}}, true);
    EXPECT_FALSE(save(L"aborted.vordisc", image.get(), status));
    EXPECT_TRUE(files().empty());
    const std::vector<SentMessage> messages = status.messages();
    // The abort has to be reported as message -56 and not just end the save in silence.
    EXPECT_NE(std::find_if(messages.begin(), messages.end(), [](const SentMessage& m) { return m.id == -56; }),
              messages.end());
}

TEST_F(DiscImageFileSave, PartsCarryVersionThreeAndAShorterSaveLeavesNoStaleParts)
{
    // 400 blocks are 819,200 bytes, which fill two parts of 300,000 and leave the rest for a
    // third. The 10 blocks saved later take 20,480 bytes and fit into one.
    OverrideDiscImagePartSize(300000);
    RecordingStatus status;
    Ref<CSessionedDiscImage_Impl> big = sessioned(400);  // 819,200 bytes of data: three parts
    ASSERT_TRUE(save(L"split.vordisc", big.get(), status));
    EXPECT_EQ(files(), (std::set<std::wstring>{L"split.vordisc", L"split.vordisc-001", L"split.vordisc-002"}));
    EXPECT_EQ(versionOf(readAll(path(L"split.vordisc"))), 3u);
    // The loaded image is a temporary that ends with this statement, so it no longer holds the
    // parts open when the next save replaces them.
    EXPECT_EQ(sessionBytes(load(L"split.vordisc").get()), blocksAt(0, 400, kBlock));

    Ref<CSessionedDiscImage_Impl> small = sessioned(10);
    ASSERT_TRUE(save(L"split.vordisc", small.get(), status));
    // The shorter save has to delete "-001" and "-002" of the earlier one, and with a single part
    // the version goes back to 1.
    EXPECT_EQ(files(), std::set<std::wstring>{L"split.vordisc"});
    EXPECT_EQ(versionOf(readAll(path(L"split.vordisc"))), 1u);
    EXPECT_EQ(sessionBytes(load(L"split.vordisc").get()), blocksAt(0, 10, kBlock));
}

TEST_F(DiscImageFileSave, AFailedSaveLeavesTheEarlierImageAsItWas)
{
    // The image is made by a function, so that each case builds its own just before the save. An
    // abortKind of -1 marks the cases that fail by themselves.
    struct Case {
        const char* what;
        std::function<Ref<IInterface>()> image;
        std::int32_t abortKind;
    };
    const Case cases[] = {
        {"an abort of the data copy", [] { return Ref<IInterface>(sessioned(3000).get()); }, 21},
        {"a fragment sequence refused", [] {
             auto image = Ref<RefusingImage>::adopt(new RefusingImage);
             // The image has a session but no fragments; the refusal comes when the writer asks
             // for the first one.
             image->AddSessionDescriptor(descriptor(kBlock, 4, {{1, 0, 0, 10}}).get());
             // The returned Ref needs a reference of its own, because the local one is released
             // when the lambda ends.
             return Ref<IInterface>(image.get());
         }, -1},
        {"two sessions for the one-session form", [] {
             Ref<CFragmentedDiscImage_Impl> image = fragmented({{0, 10}}, true);
             // The flag asks for the one-session form, but a second descriptor now makes two
             // sessions, and that form has room for one.
             image->AddSessionDescriptor(descriptor(kBlock, 4, {{2, 0, 10, 10}}).get());
             return Ref<IInterface>(image.get());
         }, -1},
    };
    for (const Case& c : cases) {
        RecordingStatus first;
        Ref<CSessionedDiscImage_Impl> good = sessioned(20);
        // The good image is saved anew for each case, so a case does not depend on what the one
        // before left behind.
        ASSERT_TRUE(save(L"keep.vordisc", good.get(), first));
        const Bytes before = readAll(path(L"keep.vordisc"));

        RecordingStatus status;
        status.abortKind = c.abortKind;
        status.abortAtPoll = 1;
        // The temporary image lives until the save has returned.
        EXPECT_FALSE(save(L"keep.vordisc", c.image().get(), status)) << c.what;
        EXPECT_EQ(readAll(path(L"keep.vordisc")), before) << c.what;
        // Besides the old image nothing may remain, which covers the temporary parts of the failed
        // save.
        EXPECT_EQ(files(), std::set<std::wstring>{L"keep.vordisc"}) << c.what;
    }
}

// An image that is a disc image and no more: neither sessions nor fragments to store.
class BareImage final : public CInterface_Impl<IDiscImage, iid::DiscImage> {
public:
    // The writer finds out what to store by asking for the session or fragment interface. This
    // class answers to IDiscImage alone, so neither question succeeds.
    IInterface* GetBaseDiscId() override { return nullptr; }
    IInterface* GetDiscTypeName() override { return nullptr; }
    IInterface* GetDiscCategoryName() override { return nullptr; }
    bool HasBaseDiscChanged() override { return false; }
};

TEST_F(DiscImageFileSave, AnImageWithNeitherSessionsNorFragmentsIsRefusedBeforeTheFileIsMade)
{
    Ref<BareImage> bare = Ref<BareImage>::adopt(new BareImage);
    RecordingStatus status;
    // With an empty folder, the refusal must not leave even an empty file behind.
    EXPECT_FALSE(save(L"bare.vordisc", bare.get(), status));
    EXPECT_TRUE(files().empty());

    Ref<CSessionedDiscImage_Impl> good = sessioned(20);
    ASSERT_TRUE(save(L"bare.vordisc", good.get(), status));
    const Bytes before = readAll(path(L"bare.vordisc"));
    // The same refusal over an existing image, which must keep its bytes.
    EXPECT_FALSE(save(L"bare.vordisc", bare.get(), status));
    EXPECT_EQ(readAll(path(L"bare.vordisc")), before);
    EXPECT_EQ(files(), std::set<std::wstring>{L"bare.vordisc"});
}

// The parts move into place from the last to part 0; a part of the old file that cannot be
// replaced (held open without delete sharing) must not leave a mixture of old and new parts.
TEST_F(DiscImageFileSave, AMoveThatFailsPutsTheOldPartsBack)
{
    OverrideDiscImagePartSize(300000);
    // Holding part 0 makes the last move fail, after the later parts have already been replaced;
    // holding "-001" stops the moves halfway. With 500 blocks (1,024,000 bytes) there is also a
    // fourth part that has no old one to go back to.
    const struct {
        const char* held;
        std::int64_t newBlocks;  // 400: three parts, like the old file; 500: four
    } cases[] = {{"split.vordisc", 400}, {"split.vordisc", 500}, {"split.vordisc-001", 400}};
    for (const auto& c : cases) {
        RecordingStatus first;
        // 300 blocks are 614,400 bytes, just over two parts of 300,000, so the old image has three
        // parts.
        ASSERT_TRUE(save(L"split.vordisc", sessioned(300).get(), first));
        const std::set<std::wstring> names = files();
        ASSERT_EQ(names.size(), 3u);
        std::vector<Bytes> before;
        // The set is sorted, so before and after list the parts in the same order and can be
        // compared as a whole.
        for (const std::wstring& name : names)
            before.push_back(readAll(path(name.c_str())));

        const std::wstring held = path(std::wstring(c.held, c.held + std::strlen(c.held)).c_str());
        // Without FILE_SHARE_DELETE, Windows refuses to rename, replace or delete the file while
        // this handle is open, though others can still read it.
        HANDLE h = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        Ref<CSessionedDiscImage_Impl> other = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl);
        {
            Ref<CSessionDesc_Impl> d = descriptor(kBlock, 4, {{1, 0, 0, std::int32_t(c.newBlocks)}});
            // The contents begin at address 7 and not 0, so the new blocks differ from the old
            // ones at the same place and a new part left among the old ones is found.
            Ref<IBlockReadStream> stream = blockStream(blocksAt(7, c.newBlocks, kBlock), kBlock);
            auto data = Ref<CSessionData_Impl>::adopt(new CSessionData_Impl(d.get(), stream.get()));
            other->AddSession(data.get(), nullptr);
        }
        RecordingStatus status;
        EXPECT_FALSE(save(L"split.vordisc", other.get(), status)) << c.held << " " << c.newBlocks;
        // Has to be closed before the next round, whose first save replaces the same file.
        CloseHandle(h);

        // The names must match exactly: no "-003" from the four-part save and no temporary or
        // set-aside files.
        EXPECT_EQ(files(), names) << c.held << " " << c.newBlocks;
        std::vector<Bytes> after;
        for (const std::wstring& name : names)
            after.push_back(readAll(path(name.c_str())));
        EXPECT_TRUE(after == before) << c.held << " " << c.newBlocks;
        // Loading the image as well shows that the restored parts still fit together as one file.
        EXPECT_EQ(sessionBytes(load(L"split.vordisc").get()), blocksAt(0, 300, kBlock));
        const std::vector<SentMessage> messages = status.messages();
        // The failed move is reported as a file error, with the same number the reader uses for
        // files it cannot open.
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const SentMessage& m) { return m.id == -19; }));
    }
}

} // namespace
