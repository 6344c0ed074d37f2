// Volume files from source locators (earlier-session slices, weak streams, shared data,
// streams, unopenable sources) and the DVD-video tagging of folders and files.
#include "VolumeBuilderSupport.h"

#include "orbx/MessageId.h"
#include "fs/CStreamToNodeMap.h"
#include "fs/VolumeFiles.h"
#include "fs/IDVDVideoFolderLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace orbx;
using namespace fstest;

namespace {

// A fresh instance per case keeps the status log, the stream map and the volume apart, so report
// counts start from nothing each time. Everything runs through make, which passes these members to
// MakeVolumeFile; the tests then look at the returned file, the map and w.status.
struct Directory {
    BuilderWorld w;
    CStreamToNodeMap streams;
    Ref<IReadStreamLocatorMap> locators = Ref<IReadStreamLocatorMap>::adopt(manager()->CreateReadStreamLocatorMap());
    Ref<CISODirectory> root;

    Directory()
    {
        // GetRootDirectory hands out an interface reference, adopted here so that it is released
        // at the end of the constructor. MakeVolumeFile is given the concrete directory, so root
        // is obtained by identity query and holds its own reference.
        Ref<IDirectory> face = Ref<IDirectory>::adopt(w.volume->GetRootDirectory());
        root = queryAs<CISODirectory>(face.get(), kCISODirectoryIdentity);
    }
    // A null base stands for an image that continues no disc, and a null target for a source that
    // names no file already in the project. The caller owns the file returned.
    Ref<IFile> make(const char* source, const char* base = nullptr, IFile* target = nullptr, const char* name = "F")
    {
        Ref<IString> baseLocator = base ? str(base) : Ref<IString>();
        // The reference added here has no matching Release in this method: it goes along with the
        // pointer into the call. The caller's own Ref to the target therefore stays valid after
        // make returns.
        if (target)
            target->AddRef();
        return Ref<IFile>::adopt(MakeVolumeFile(manager(), w.status.get(), w.status.get(), &streams, locators.get(),
                                                baseLocator.get(), root.get(), str(name).get(), str(source).get(),
                                                target));
    }
};

// Where the data of an "embobj:" slice comes from: the disc being continued (a file of the
// slice's size at its sector, not written again) or a stream.
TEST(VolumeFiles, EarlierSessionSlicesArePresetFilesOnlyOnTheBaseDisc)
{
    struct Case {
        const char* base;
        const char* source;
        std::int32_t sector;  // -1: read through a stream
        std::uint64_t size;
    };
    // A preset sector is the slice's byte offset divided by the sector size of the mode: 1048576 /
    // 2048 = 512 for flat data and for mode2form1, 23360 / 2336 = 10 for mode2, 23280 / 2328 = 10
    // for mode2form2. The rows with -1 each miss one condition: an offset above 0, a base locator,
    // or the same disc address as the base. The first row also shows that the scheme's case does
    // not matter.
    const Case cases[] = {
        {"mmcdisc:/1/2/0", "embobj:MMCDISC:/1/2/0#flat:slice(1048576,4096)", 512, 4096},
        {"mmcdisc:/1/2/0", "embobj:mmcdisc:/1/2/0#flat:slice(0,4096)", -1, 0},
        {nullptr, "embobj:mmcdisc:/1/2/0#flat:slice(1048576,4096)", -1, 0},
        {"mmcdisc:/1/2/0", "embobj:mmcdisc:/1/3/0#flat:slice(1048576,4096)", -1, 0},
        // The same drive with a sector mode is the same disc, read in that mode's sectors.
        {"mmcdisc:/1/2/0", "embobj:mmcdisc:/1/2/0/mode2#flat:slice(23360,100)", 10, 100},
        // "basedisc:" is the disc being continued whatever the base locator says.
        {"mmcdisc:/9/9/9", "embobj:basedisc:mode2form1#flat:slice(1048576,4096)", 512, 4096},
        {"mmcdisc:/9/9/9", "embobj:basedisc:#flat:slice(4096,10)", 2, 10},
        {"mmcdisc:/9/9/9", "embobj:basedisc:mode2form2#flat:slice(23280,10)", 10, 10},
    };
    for (const Case& c : cases) {
        Directory d;
        Ref<IFile> f = d.make(c.source, c.base);
        ASSERT_TRUE(f) << c.source;
        EXPECT_EQ(FileOf(f.get())->GetPresetSector(), c.sector) << c.source;
        // A preset file is uncounted because its data already lies on the disc. The rows read
        // through a stream are counted, though their size is 0 here.
        EXPECT_EQ(f->IsUncounted(), c.sector >= 0) << c.source;
        EXPECT_EQ(f->GetSize(), c.size) << c.source;
    }
}

TEST(VolumeFiles, AnUnopenableSourceIsAnEmptyFileReportedOnce)
{
    Directory d;
    // The last error outlives a single call, so it is cleared first; otherwise a value left by an
    // earlier test could satisfy the final check.
    ORBX_SetLastError(0, nullptr);
    Ref<IFile> f = d.make("file:///Z:/no/such/folder/x.bin");
    // The failure does not come back as a null file: the entry is still made, with size 0, and the
    // error travels through the status sink and the last error.
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetSize(), 0u);
    EXPECT_EQ(d.w.status->count(MessageId::FileIoError), 1);
    EXPECT_EQ(ORBX_GetLastError(), MessageId::FileIoError);
}

// A source that no stream opens goes in empty, and its report names it, so that the user
// learns which file the image lacks.
TEST(VolumeFiles, ASourceNoStreamOpensIsNamedInItsReport)
{
    Directory d;
    Ref<IFile> f = d.make("nosuchscheme:data/x.bin");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetSize(), 0u);
    // The pointer refers to an entry inside the log, so it is only good while d lives. It is null
    // when nothing with that id was reported, hence the fatal check before it is used.
    const MessageLog::Seen* report = d.w.status->first(MessageId::FileIoError);
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->named);
    // The name is the locator exactly as it was given, not a path derived from it.
    EXPECT_EQ(report->file, L"nosuchscheme:data/x.bin");
}

// A file that another opener holds without sharing is listed at its size and reads as
// zeros; its -64 names the file and the Windows error, which the stream alone cannot tell.
TEST(VolumeFiles, AFileHeldWithoutSharingReadsAsZerosAndIsNamedWithItsWindowsError)
{
    wchar_t folder[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
    // The process id in the name keeps test processes running at the same time from opening each
    // other's file.
    const std::wstring path = std::wstring(folder) + L"orbx-fs-held-" + std::to_wstring(GetCurrentProcessId()) + L".bin";
    // The content is 'a' throughout, so zeros read later cannot be the file's own bytes.
    const std::string bytes(5000, 'a');
    HANDLE made = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    WriteFile(made, bytes.data(), DWORD(bytes.size()), &wrote, nullptr);
    // The writing handle was opened with share mode 0 as well. It has to be closed before the next
    // open, which would otherwise fail with the very sharing violation the test wants to provoke
    // later.
    CloseHandle(made);
    // Share mode 0 makes Windows refuse every further open for reading or writing while this
    // handle is open. The handle must therefore stay open until the data has been read.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    Directory d;
    Ref<IString> url = Ref<IString>::adopt(manager()->PathToFileUrl(wstr(path).get()));
    Ref<IFile> f = d.make(url->GetA());
    ASSERT_TRUE(f);
    // The size is right although the file cannot be opened for reading, so the image keeps the
    // room the real data would take.
    EXPECT_EQ(f->GetSize(), 5000u);
    Ref<IReadStream> data = Ref<IReadStream>::adopt(FileOf(f.get())->GetDataStream());
    ASSERT_TRUE(data);
    // The buffer starts out as 'x', so the zeros compared below must have been written by Read and
    // are not left over from the initialisation.
    std::string read(5000, 'x');
    const std::uint32_t got = data->Read(read.data(), 5000);
    // The handle is closed and the file deleted before the remaining checks, because a fatal one
    // among them returns from the test at once and would leave the file in the temp folder.
    CloseHandle(held);
    DeleteFileW(path.c_str());

    EXPECT_EQ(got, 5000u);
    EXPECT_EQ(read, std::string(5000, '\0'));
    const MessageLog::Seen* report = d.w.status->first(-64);
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->named);
    EXPECT_EQ(report->file, path);
    EXPECT_EQ(report->windowsError, ERROR_SHARING_VIOLATION);
}

TEST(VolumeFiles, WeakStreamsGivePlaceholdersInTheStreamMap)
{
    Directory d;
    // Only the address of this variable matters. It is no stream, so the file has to be made, and
    // the map filled, without calling anything through the pointer.
    int marker = 0;
    char url[64];
    std::snprintf(url, sizeof url, "weakreadstream:%p", static_cast<void*>(&marker));
    Ref<IFile> f = d.make(url);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetSize(), 0u);
    const CStreamToNodeMap::Files* files = d.streams.Find(&marker);
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->size(), 1u);
    // The map holds the very object behind the returned interface, not a second file for the same
    // stream.
    EXPECT_EQ((*files)[0].get(), FileOf(f.get()));
    // Removal goes by file, not by stream. The stream's entry must disappear with its last file,
    // or IsEmpty would stay false.
    d.streams.Remove(FileOf(f.get()));
    EXPECT_TRUE(d.streams.IsEmpty());

    // Text that is no pointer value is read as a locator, which opens nothing.
    Directory other;
    Ref<IFile> g = other.make("weakreadstream:not-a-pointer");
    ASSERT_TRUE(g);
    EXPECT_TRUE(other.streams.IsEmpty());
    EXPECT_EQ(other.w.status->count(MessageId::FileIoError), 1);
}

TEST(VolumeFiles, AProjectPathSharesTheNamedFilesData)
{
    Directory d;
    // Static storage keeps the buffer valid for however long the stream or the files made from it
    // are held.
    static const std::string text(3000, 'q');
    Ref<IReadStream> s = Ref<IReadStream>::adopt(manager()->CreateBufferReadStream(text.data(), 3000, nullptr));
    Ref<IFile> original = Ref<IFile>::adopt(d.root->AddFile(str("A.TXT").get(), s.get()));
    // The shared data comes from the target passed in. The path only has the form of a project
    // path; the original actually lies in the root and not under /DOCS.
    Ref<IFile> copy = d.make("/DOCS/A.TXT", nullptr, original.get(), "COPY.TXT");
    ASSERT_TRUE(copy);
    EXPECT_EQ(take(copy->GetName()), "COPY.TXT");
    EXPECT_EQ(copy->GetSize(), 3000u);
    // The copy shows the full 3000 bytes but is uncounted, so the shared data adds to the image
    // size once only.
    EXPECT_TRUE(copy->IsUncounted());
    // A path without a target is a locator like any other.
    Ref<IFile> alone = d.make("/DOCS/B.TXT");
    ASSERT_TRUE(alone);
    EXPECT_FALSE(alone->IsUncounted());
    // The single report belongs to the path without a target; making the copy reported nothing.
    EXPECT_EQ(d.w.status->count(MessageId::FileIoError), 1);
    // The build writes the shared data once, at one extent for both.
    ASSERT_TRUE(d.w.volume->Build(0));
    // Equality alone would also hold if neither file had been given a place, so the original must
    // first have a real sector.
    EXPECT_GE(FileOf(original.get())->GetLocation(), 0);
    EXPECT_EQ(FileOf(copy.get())->GetLocation(), FileOf(original.get())->GetLocation());
}

// ---- DVD-video tagging ----

// Records what the tagging tells the layout.
class LayoutLog final : public IDVDVideoFolderLayout {
public:
    // The log belongs to the caller and is only pointed to, so a test can read and clear it while
    // the volume owns this object.
    explicit LayoutLog(std::vector<std::string>* log) : log_(log) {}
    bool AddIFO(std::int32_t ts, IReadStream*) override { return note("IFO+", ts, 0); }
    void RemoveIFO(std::int32_t ts) override { note("IFO-", ts, 0); }
    bool AddBUP(std::int32_t ts) override { return note("BUP+", ts, 0); }
    bool RemoveBUP(std::int32_t ts) override { return note("BUP-", ts, 0); }
    // The sector count is appended to the entry that note has just pushed, so note has to run
    // first. A file of 5000 bytes needs three sectors of 2048 and gives "VOB+ 1/1 3".
    void AddVOB(std::int32_t ts, std::int32_t part, std::int32_t sectors) override
    {
        note("VOB+", ts, part);
        log_->back() += " " + std::to_string(sectors);
    }
    void RemoveVOB(std::int32_t ts, std::int32_t part) override { note("VOB-", ts, part); }
    // From here on the answers are fixed: the layout counts as complete and valid, and no file has
    // a sector of its own. Only the calls that add or remove files are recorded.
    bool CheckFilesComplete() override { return true; }
    bool CalculateLayout() override { return true; }
    std::int32_t GetFileSector(DVDVideoFileKind, std::int32_t, std::int32_t) const override { return -1; }
    std::int32_t GetTitleSetCount() override { return 0; }
    std::int32_t GetIFOError(std::int32_t) const override { return 0; }
    std::int32_t GetLayoutSize() const override { return 0; }
    std::int32_t GetGapSectors() const override { return 0; }
    std::int32_t GetError() const override { return 0; }
    DVDVideoLayoutState GetState() const override { return DVDVideoLayoutState::Valid; }
    void SetDiagnosticSink(IDVDVideoDiagnosticSink*) override {}

private:
    // Entries read "what titleSet/part", with part 0 for kinds that have none, as in "IFO+ 0/0".
    // The result is true so that the caller takes every registration as accepted.
    bool note(const char* what, std::int32_t ts, std::int32_t part)
    {
        log_->push_back(std::string(what) + " " + std::to_string(ts) + "/" + std::to_string(part));
        return true;
    }
    std::vector<std::string>* log_;
};

// Sets the option on the shared manager for one scope. The destructor writes 0 rather than the
// earlier value, so instances must not be nested. Declare it ahead of the tree, so that the tree
// is both built and torn down under the option.
class IntOption {
public:
    explicit IntOption(std::int32_t value) { manager()->SetIntOption(value); }
    ~IntOption() { manager()->SetIntOption(0); }
};

std::uint8_t encodingOf(INode* node)
{
    Ref<IUDFNode> udf = queryAs<IUDFNode>(node, iid::UDFNode);
    // A node without the UDF interface gives 0, which matches neither 8 nor 16 and so fails every
    // comparison made here.
    return udf ? udf->GetNameEncoding() : 0;
}

// The tree holds one real VIDEO_TS at the top and two near misses: a top-level folder that differs
// in case only, and a folder of the right name one level too deep. Each contains a DVD-video file,
// so tagging and registration can be told apart.
struct DvdTree {
    BuilderWorld w;
    std::vector<std::string> log;
    Ref<IDataComponentFolder> videoTs, lower, other, nested;

    DvdTree()
    {
        // The layout is installed before any folder or file exists and attach comes last, so no
        // registration can be missed by the log.
        w.volume->SetDVDVideoFolderLayout(std::make_unique<LayoutLog>(&log));
        videoTs = w.folder(w.root.get(), "VIDEO_TS", "VIDEO_TS");
        w.file(videoTs.get(), "VIDEO_TS.IFO", "VIDEO_TS.IFO", zeros(2048).get());
        w.file(videoTs.get(), "VTS_01_1.VOB", "VTS_01_1.VOB", zeros(5000).get());
        w.file(videoTs.get(), "README.TXT", "README.TXT", zeros(1).get());
        lower = w.folder(w.root.get(), "video_ts", "video_ts");
        w.file(lower.get(), "VTS_01_0.BUP", "VTS_01_0.BUP", zeros(1).get());
        other = w.folder(w.root.get(), "OTHER", "OTHER");
        nested = w.folder(other.get(), "VIDEO_TS", "VIDEO_TS");
        w.file(nested.get(), "VTS_02_1.VOB", "VTS_02_1.VOB", zeros(1).get());
        w.attach();
    }
    static Ref<StreamCreator> zeros(std::uint64_t n) { return Ref<StreamCreator>::adopt(new StreamCreator(n)); }
};

TEST(DVDVideoTagging, OnlyATopLevelVideoTsFolderGetsEightBitNames)
{
    struct Case {
        std::int32_t option;
        bool active;
    };
    // The inactive values 8 and 25 lie between active ones, so the option cannot be tested as a
    // simple range.
    for (const Case c : {Case{0, false}, Case{6, true}, Case{7, true}, Case{9, true}, Case{12, true}, Case{14, true},
                         Case{24, true}, Case{26, true}, Case{8, false}, Case{25, false}}) {
        IntOption option(c.option);
        DvdTree t;
        // Names have 16-bit encoding unless tagged, so 16 is also what every near miss must show
        // when the option is active.
        const std::uint8_t tagged = c.active ? 8 : 16;
        EXPECT_EQ(encodingOf(t.w.at("VIDEO_TS").get()), tagged) << c.option;
        EXPECT_EQ(encodingOf(t.w.at("VIDEO_TS/VIDEO_TS.IFO").get()), tagged) << c.option;
        EXPECT_EQ(encodingOf(t.w.at("VIDEO_TS/VTS_01_1.VOB").get()), tagged) << c.option;
        EXPECT_EQ(encodingOf(t.w.at("VIDEO_TS/README.TXT").get()), 16) << c.option;
        // The folder name is compared with case: "video_ts" stays at 16 bits, although the BUP
        // file in it is registered below.
        EXPECT_EQ(encodingOf(t.w.at("video_ts").get()), 16) << c.option;
        EXPECT_EQ(encodingOf(t.w.at("OTHER/VIDEO_TS").get()), 16) << c.option;
        EXPECT_EQ(encodingOf(t.w.at("OTHER/VIDEO_TS/VTS_02_1.VOB").get()), 16) << c.option;
        // Files of any top-level folder are registered; two levels down none.
        const std::vector<std::string> registered =
            c.active ? std::vector<std::string>{"BUP+ 1/0", "IFO+ 0/0", "VOB+ 1/1 3"} : std::vector<std::string>{};
        // The order of registration is not part of the expectation. Sorting makes the list
        // comparable with the expected one, which is written in alphabetical order.
        std::sort(t.log.begin(), t.log.end());
        EXPECT_EQ(t.log, registered) << c.option;
    }
}

TEST(DVDVideoTagging, RenamesAndRemovalsFollowTheNames)
{
    IntOption option(6);
    DvdTree t;
    // The original folder gives up its name first, so that the second folder can take it. Losing
    // the name must untag the folder and also the files already in it.
    t.videoTs->SetNames(str("OLD").get(), str("OLD").get());
    EXPECT_EQ(encodingOf(t.w.at("OLD").get()), 16);
    EXPECT_EQ(encodingOf(t.w.at("OLD/VIDEO_TS.IFO").get()), 16);
    // A top-level folder renamed to VIDEO_TS is tagged with its DVD-video files.
    t.lower->SetNames(str("VIDEO_T2").get(), str("VIDEO_TS").get());
    // The two names differ on purpose. The folder is found and tagged by the second, VIDEO_TS,
    // while the first is VIDEO_T2.
    EXPECT_EQ(encodingOf(t.w.at("VIDEO_TS").get()), 8);
    EXPECT_EQ(encodingOf(t.w.at("VIDEO_TS/VTS_01_0.BUP").get()), 8);
    // Building the tree and renaming have filled the log; clearing it leaves only what the removal
    // reports.
    t.log.clear();
    Ref<IDataComponentNode> vob = Ref<IDataComponentNode>::adopt(t.w.component->FindNode(str("/OLD/VTS_01_1.VOB").get()));
    ASSERT_TRUE(vob);
    t.videoTs->RemoveChild(vob.get());
    // The folder is now called OLD but still lies at the top level, so the removal of its VOB
    // reaches the layout: registration depends on the level, not on the folder's name.
    EXPECT_EQ(t.log, (std::vector<std::string>{"VOB- 1/1"}));
}

} // namespace
