// File placement: plain first fit, DVD-video order for VIDEO_TS and AUDIO_TS folders, and
// the DVD-video folder layout's verdicts through a stand-in layout.
#include "FsTestStreams.h"
#include "FsTestSupport.h"

#include "core/CInterface_Impl.h"
#include "orbx/IEnum.h"
#include "orbx/IStatusDevice.h"
#include "orbx/OrbxExports.h"
#include "fs/CISODirectory.h"
#include "fs/CISOFile.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"
#include "fs/CSectorSpaceAllocator.h"
#include "fs/FilePlacement.h"
#include "fs/IDVDVideoFolderLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace orbx;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Records what is sent: (severity, id) pairs.
class RecordingStatus final : public CInterface_Impl<IStatusDevice, iid::StatusDevice> {
public:
    void SetClassFilter(std::int32_t, std::uint8_t) override {}
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    bool IsFiltered(std::int32_t) override { return false; }
    void Message(std::int32_t, std::int32_t severity, std::int32_t id, IProperties*) override
    {
        sent.push_back({severity, id});
    }
    void SetProgress(std::int32_t, std::int32_t) override {}
    void SetProgress2(std::int32_t, std::int32_t) override {}
    bool IsAborted(std::int32_t) override { return false; }
    IProperties* CreateProperties() override { return nullptr; }
    void SetSpeed(std::int32_t, std::uint64_t) override {}

    std::vector<std::pair<std::int32_t, std::int32_t>> sent;
};

// A layout whose verdict the test sets.
class StandInLayout final : public IDVDVideoFolderLayout {
public:
    bool AddIFO(std::int32_t, IReadStream*) override { return true; }
    void RemoveIFO(std::int32_t) override {}
    bool AddBUP(std::int32_t) override { return true; }
    bool RemoveBUP(std::int32_t) override { return true; }
    void AddVOB(std::int32_t, std::int32_t, std::int32_t) override {}
    void RemoveVOB(std::int32_t, std::int32_t) override {}
    bool CheckFilesComplete() override { return true; }
    bool CalculateLayout() override
    {
        ++calculations;
        return state == DVDVideoLayoutState::Valid;
    }
    std::int32_t GetFileSector(DVDVideoFileKind kind, std::int32_t titleSet, std::int32_t part) const override
    {
        const auto it = sectors.find({std::int32_t(kind), titleSet, part});
        return it == sectors.end() ? -1 : it->second;
    }
    std::int32_t GetTitleSetCount() override { return 1; }
    std::int32_t GetIFOError(std::int32_t) const override { return 0; }
    std::int32_t GetLayoutSize() const override { return size; }
    std::int32_t GetGapSectors() const override { return 0; }
    std::int32_t GetError() const override { return error; }
    DVDVideoLayoutState GetState() const override { return state; }
    void SetDiagnosticSink(IDVDVideoDiagnosticSink*) override {}

    DVDVideoLayoutState state = DVDVideoLayoutState::Valid;
    std::int32_t error = 0;
    std::int32_t size = 0;
    std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t>, std::int32_t> sectors;
    int calculations = 0;
};

struct Volume {
    Ref<RecordingStatus> status = Ref<RecordingStatus>::adopt(new RecordingStatus);
    Ref<IVolume> face;
    CISOVolume* v = nullptr;
    Ref<IDirectory> root;
    StandInLayout* layout = nullptr;

    explicit Volume(std::uint32_t flags, std::int32_t sectors = -1)
    {
        Ref<CISOFilesystem> fs = Ref<CISOFilesystem>::adopt(new CISOFilesystem(fstest::manager(), flags));
        face = Ref<IVolume>::adopt(fs->CreateVolume(status.get()));
        void* p = nullptr;
        face->QueryInterface(kCISOVolumeIdentity, &p);
        v = static_cast<CISOVolume*>(p);
        v->Release();
        root = Ref<IDirectory>::adopt(face->GetRootDirectory());
        auto standIn = std::make_unique<StandInLayout>();
        layout = standIn.get();
        v->SetDVDVideoFolderLayout(std::move(standIn));
        v->GetAllocator()->Init(2048, 100, sectors);
    }
    Ref<IFile> file(IDirectory* d, const char* name, std::size_t sectors)
    {
        Ref<IReadStream> s = Ref<IReadStream>::adopt(new fstest::BytesReadStream(Bytes(sectors * 2048, 1)));
        return Ref<IFile>::adopt(d->AddFile(fstest::str(name).get(), s.get()));
    }
    CISODirectory* dir(IDirectory* d) { return static_cast<CISODirectory*>(NodeOf(d)); }
};

std::int32_t at(IFile* f) { return FileOf(f)->GetLocation(); }

} // namespace

TEST(FilePlacement, DVDVideoOrderKeys)
{
    const struct {
        const char* name;
        std::int32_t key;
    } cases[] = {
        {"VIDEO_TS.IFO", 0}, {"VIDEO_TS.VOB", 1}, {"VIDEO_TS.BUP", 2}, {"video_ts.ifo", 0},
        {"VTS_01_0.IFO", 30}, {"VTS_01_0.VOB", 31}, {"VTS_01_1.VOB", 32}, {"VTS_01_9.VOB", 40},
        {"VTS_01_0.BUP", 41}, {"VTS_02_0.IFO", 50}, {"README.TXT", 1'048'576}, {"VTS_01_0.XYZ", 1'048'576},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DVDVideoOrderKey(c.name), c.key) << c.name;
}

TEST(FilePlacement, PlainFilesTakeTheFirstFreeSectorsUnlessPreset)
{
    Volume vol(0x01);
    Ref<IFile> a = vol.file(vol.root.get(), "A", 2);
    Ref<IFile> b = vol.file(vol.root.get(), "B", 1);
    FileOf(b.get())->SetPresetSector(500, true);
    Ref<IFile> c = vol.file(vol.root.get(), "C", 1);
    ASSERT_TRUE(PlaceDirectoryFiles(vol.v, vol.dir(vol.root.get()), 0));
    EXPECT_EQ(at(a.get()), 100);
    EXPECT_EQ(at(b.get()), 500) << "its preset is kept";
    EXPECT_EQ(at(c.get()), 102);

    Volume anew(0x01);
    Ref<IFile> p = anew.file(anew.root.get(), "P", 1);
    FileOf(p.get())->SetPresetSector(500, true);
    ASSERT_TRUE(PlaceDirectoryFiles(anew.v, anew.dir(anew.root.get()), 1));
    EXPECT_EQ(at(p.get()), 100) << "flag bit 0 places every file anew";
}

TEST(FilePlacement, DVDFoldersLieInKeyOrder)
{
    // A VIDEO_TS below another folder: ordered, never through the layout.
    Volume vol(0x4001);
    Ref<IDirectory> sub = Ref<IDirectory>::adopt(vol.root->AddDirectory(fstest::str("SUB").get()));
    Ref<IDirectory> ts = Ref<IDirectory>::adopt(sub->AddDirectory(fstest::str("video_ts").get()));
    Ref<IFile> other = vol.file(ts.get(), "NOTES.TXT", 1);
    Ref<IFile> bup = vol.file(ts.get(), "VTS_01_0.BUP", 1);
    Ref<IFile> vob = vol.file(ts.get(), "VTS_01_1.VOB", 3);
    Ref<IFile> empty = vol.file(ts.get(), "VTS_01_0.VOB", 0);
    Ref<IFile> ifo = vol.file(ts.get(), "VIDEO_TS.IFO", 1);
    ASSERT_TRUE(PlaceDirectoryFiles(vol.v, vol.dir(ts.get()), 0));
    EXPECT_EQ(vol.layout->calculations, 0);
    EXPECT_EQ(at(ifo.get()), 100);
    EXPECT_EQ(at(empty.get()), 100) << "an empty file takes no sector: the base";
    EXPECT_EQ(at(vob.get()), 101);
    EXPECT_EQ(at(bup.get()), 104);
    EXPECT_EQ(at(other.get()), 105);

    // One preset file sends the folder to plain placement (in the folder's order).
    Volume preset(0x01);
    Ref<IDirectory> audio = Ref<IDirectory>::adopt(preset.root->AddDirectory(fstest::str("AUDIO_TS").get()));
    Ref<IFile> x = preset.file(audio.get(), "VTS_01_0.BUP", 1);
    Ref<IFile> y = preset.file(audio.get(), "VIDEO_TS.IFO", 1);
    FileOf(y.get())->SetPresetSector(700, true);
    ASSERT_TRUE(PlaceDirectoryFiles(preset.v, preset.dir(audio.get()), 0));
    EXPECT_EQ(at(x.get()), 100);
    EXPECT_EQ(at(y.get()), 700);
}

TEST(FilePlacement, TheLayoutDecidesForARootLevelVideoTS)
{
    struct Case {
        DVDVideoLayoutState state;
        std::int32_t error;
        bool result;
        std::vector<std::pair<std::int32_t, std::int32_t>> sent;
        std::int32_t ifo, vob;
    } cases[] = {
        {DVDVideoLayoutState::Valid, 0, true, {}, 100, 150},
        {DVDVideoLayoutState::Invalid, -99, true, {{4, -99}}, 100, 101},
        {DVDVideoLayoutState::Incomplete, -106, false, {{1, -106}}, -1, -1},
    };
    for (const Case& c : cases) {
        Volume vol(0x4001);
        Ref<IDirectory> ts = Ref<IDirectory>::adopt(vol.root->AddDirectory(fstest::str("VIDEO_TS").get()));
        Ref<IFile> vob = vol.file(ts.get(), "VIDEO_TS.VOB", 2);
        Ref<IFile> ifo = vol.file(ts.get(), "VIDEO_TS.IFO", 1);
        vol.layout->state = c.state;
        vol.layout->error = c.error;
        vol.layout->size = 60;
        vol.layout->sectors[{0, 0, 0}] = 0;
        vol.layout->sectors[{1, 0, 0}] = 50;
        EXPECT_EQ(PlaceDirectoryFiles(vol.v, vol.dir(ts.get()), 0), c.result) << int(c.state);
        EXPECT_EQ(vol.layout->calculations, 1);
        EXPECT_EQ(vol.status->sent, c.sent) << int(c.state);
        EXPECT_EQ(at(ifo.get()), c.ifo) << int(c.state);
        EXPECT_EQ(at(vob.get()), c.vob) << int(c.state);
        if (!c.sent.empty()) {
            EXPECT_EQ(ORBX_GetLastError(), c.error);
        }
    }
}

TEST(FilePlacement, NoRoomIsReportedOnce)
{
    Volume vol(0x01, 2);
    Ref<IFile> a = vol.file(vol.root.get(), "A", 2);
    Ref<IFile> b = vol.file(vol.root.get(), "B", 1);
    Ref<IFile> c = vol.file(vol.root.get(), "C", 1);
    EXPECT_FALSE(PlaceDirectoryFiles(vol.v, vol.dir(vol.root.get()), 0));
    EXPECT_EQ(vol.status->sent, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, -107}}));
    EXPECT_EQ(ORBX_GetLastError(), -107);
    EXPECT_EQ(at(a.get()), 100) << "files placed before keep their place";
    EXPECT_EQ(at(c.get()), -1);
}
