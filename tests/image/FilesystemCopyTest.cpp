// The file-system copy over discs in virtual drives of vor_spti.dll, backed by genisoimage
// images made at build time: the tree, label, file-system names and boot image of a UDF,
// Joliet and ISO 9660 disc, what flags 0 leave alone, the data track of an earlier session,
// the naming level that plain ISO 9660 discs need, the checks of a source, and a boot
// catalog whose image has no place on the disc.
#include "ImageTestSupport.h"
#include "tests/support/CDRStub.h"
#include "tests/support/DiscFakes.h"

#include "orbx/IEnum.h"
#include "orbx/IReadStreamCreator.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "orbx/ICDR.h"
#include "orbx/ICDWriter.h"
#include "orbx/IFilesystemDiscInfo.h"
#include "image/CFilesystemCopy.h"
#include "project/CDataDiscProject.h"
#include "orbx/IDataComponentFolder.h"
#include "orbx/IElToritoComponent.h"
#include "core/ProjectManager.h"
#include "orbx/IReadStream.h"
#include "tests/device/MmcDriveFixture.h"
#include "tests/disc/DriveObjectSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace orbx;
using orbxtest::RecordingStatusDevice;

namespace {

std::string sourcePath(const std::string& name)
{
    std::string p = std::string("Z:") + ORBX_COPY_SOURCES + "/" + name;
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p;
}

std::string readAll(const std::string& path)
{
    // Binary mode, since text mode on Windows would turn CR LF into LF and spoil the byte
    // comparisons. A file that does not open gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string textOf(IString* s) { return s ? s->GetA() : "<null>"; }
std::string take(IString* s)
{
    Ref<IString> r = Ref<IString>::adopt(s);
    return textOf(r.get());
}

// The disc's file-system analysis with the boot image moved off the disc.
class BootWithoutPlace final : public CInterface_Impl<IFilesystemDiscInfo, iid::FilesystemDiscInfo> {
public:
    // Uses the plain Ref constructor, not adopt: the wrapper needs a reference of its own, because
    // GetDiscInfo below releases the one it holds as it returns.
    explicit BootWithoutPlace(IFilesystemDiscInfo* real) : real_(real) {}
    std::uint32_t GetRegionCount() override { return real_->GetRegionCount(); }
    std::uint64_t GetRegionStart(std::uint32_t i) override { return real_->GetRegionStart(i); }
    std::uint64_t GetRegionEnd(std::uint32_t i) override { return real_->GetRegionEnd(i); }
    std::uint64_t GetRegionLength(std::uint32_t i) override { return real_->GetRegionLength(i); }
    std::uint32_t GetRegionKind(std::uint32_t i) override { return real_->GetRegionKind(i); }
    std::int32_t GetRecognitionRegion() override { return real_->GetRecognitionRegion(); }
    std::int32_t GetFirstAnchorRegion() override { return real_->GetFirstAnchorRegion(); }
    std::int32_t GetSecondAnchorRegion() override { return real_->GetSecondAnchorRegion(); }
    const std::uint8_t* GetRecognitionSequence() override { return real_->GetRecognitionSequence(); }
    std::int32_t GetRecognitionSequenceSize() override { return real_->GetRecognitionSequenceSize(); }
    std::uint64_t GetMainSequenceLocation() override { return real_->GetMainSequenceLocation(); }
    std::uint32_t GetUdfRevision() override { return real_->GetUdfRevision(); }
    IReadStream* GetDiscInfoFile() override { return real_->GetDiscInfoFile(); }
    std::uint64_t GetDiscInfoLocation() override { return real_->GetDiscInfoLocation(); }
    IElToritoBootImage* GetBootImage() override { return real_->GetBootImage(); }
    // All 64 bits set, a sector number beyond any disc. The boot image itself still comes from the
    // real analysis and the size below stays at 2048 bytes, so an image is present and only its
    // place is unusable.
    std::uint64_t GetBootImageSector() override { return ~std::uint64_t(0); }
    std::uint64_t GetBootImageSize() override { return 2048; }
    IEnum* GetFilesystemNames() override { return real_->GetFilesystemNames(); }
    void DeletingDestructor(std::uint32_t) override { delete this; }

private:
    Ref<IFilesystemDiscInfo> real_;
};

// A disc that is the real one but for its file-system analysis.
class DiscWithoutBootPlace final : public orbxtest::CDRStub {
public:
    explicit DiscWithoutBootPlace(ICDR* real) : real_(real) {}
    IInterface* GetDiscInfo(std::int32_t kind, std::int32_t n) override
    {
        auto info = Ref<IInterface>::adopt(real_->GetDiscInfo(kind, n));
        // Kind 8 is the request whose answer is the file-system analysis. Any other answer, and a
        // null one, goes back as it came: detach hands the adopted reference on to the caller.
        if (kind != 8 || !info)
            return info.detach();
        return new BootWithoutPlace(static_cast<IFilesystemDiscInfo*>(info.get()));
    }
    std::int32_t GetSessionCount() override { return real_->GetSessionCount(); }
    ISession* GetSession(std::int32_t i) override { return real_->GetSession(i); }
    IString* GetLocator(std::int32_t f) override { return real_->GetLocator(f); }
    std::int64_t GetLastSessionEnd() override { return real_->GetLastSessionEnd(); }

private:
    Ref<ICDR> real_;
};

// Puts an image in a virtual drive, opens the disc there and copies it into a fresh project. A
// test calls insert or insertDvd first, which fills drive and disc, then prepare, which makes
// project and copy; data, elTorito, filesystems, node and bytesAt then look at the result.
class FilesystemCopyOnDrive : public devtest::MmcDriveTest {
protected:
    void SetUp() override
    {
        devtest::MmcDriveTest::SetUp();
        ProjectManager() = manager;
        // A skip in SetUp keeps the test body from running, but TearDown still runs, so it has to
        // cope with a drive that was never made.
        if (std::string(ORBX_COPY_SOURCES).empty())
            GTEST_SKIP() << "genisoimage was not found when the build was configured";
    }
    void TearDown() override
    {
        // Users go before what they use: the copy was given the project and the disc, and the disc
        // came from the drive. All of them go before the global manager is cleared.
        copy.reset();
        project.reset();
        disc.reset();
        if (drive)
            drive->Release();
        ProjectManager() = nullptr;
        devtest::MmcDriveTest::TearDown();
    }

    Ref<IString> str(const std::string& s) { return Ref<IString>::adopt(manager->CreateString(s.c_str(), -1)); }

    // One drive holding the image; body gives its medium and tracks.
    void insert(const std::string& image, const std::string& body)
    {
        // The image is written before load, whose scenario names it as t0.img. body comes last and
        // so continues the Target0 section: it starts with plain keys such as Medium, and sections
        // for tracks may follow.
        bus.folder.write("t0.img", image);
        ASSERT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nVendor=EMUDRV\n"
                             "Product=VIRTUAL RW\nImage=t0.img\n" + body));
        IProperties* properties = ORBX_CreateProperties();
        // SetFloat takes the bits of a float in an integer, not its value: 999.0f goes in as
        // 0x4479C000, where a plain 999 would be read as a tiny fraction.
        properties->SetFloat("Device", std::bit_cast<std::uint32_t>(999.0f));
        DriverContext* context = OpenDriver(&kMmcWriterDriver, 0, 0, manager, properties);
        properties->Release();
        ASSERT_NE(context, nullptr);
        void* devices = nullptr;
        ASSERT_TRUE(manager->QueryInterface(iid::StatusDeviceManager, &devices));
        auto* relay = static_cast<IStatusDeviceManager*>(devices);
        drive = CreateDriveObject(manager, relay, &kMmcWriterDriver, context, nullptr, "");
        relay->Release();
        ASSERT_NE(drive, nullptr);
        std::int32_t error = -1;
        disc = Ref<ICDR>::adopt(drive->CreateDisc(0, &error));
        ASSERT_TRUE(disc);
    }
    void insertDvd(const std::string& isoName) { insert(readAll(sourcePath(isoName)), "Medium=DVD-ROM\n"); }
    // A copy of the disc into a new data project.
    void prepare(ICDR* source)
    {
        project = Ref<CDataDiscProject>::adopt(new CDataDiscProject(manager, nullptr, str("data").get()));
        copy = Ref<CFilesystemCopy>::adopt(new CFilesystemCopy(manager, recorded.get()));
        ASSERT_TRUE(copy->SetSource(source));
        ASSERT_TRUE(copy->SetProject(project.get()));
    }
    Ref<IDataComponent> data() { return Ref<IDataComponent>::adopt(project->GetDataComponent()); }
    Ref<IElToritoComponent> elTorito()
    {
        auto components = Ref<IEnum>::adopt(project->EnumComponents(str("ElTorito").get()));
        return Ref<IElToritoComponent>::adopt(static_cast<IElToritoComponent*>(components->Next(iid::ElToritoComponent)));
    }
    std::vector<std::string> filesystems()
    {
        std::vector<std::string> names;
        auto e = Ref<IEnum>::adopt(data()->EnumFilesystems());
        // A null enumeration counts as no file systems. Each string that Next returns is a
        // reference to release, which take does.
        while (e && e->HasMore())
            names.push_back(take(static_cast<IString*>(e->Next(iid::String))));
        return names;
    }
    // The bytes that a URL reads through the manager's streams.
    std::string bytesAt(IString* url)
    {
        // Failures come back as marks in angle brackets instead of an assertion, since ASSERT
        // needs a void function; an EXPECT_EQ against the real bytes then fails and shows the
        // mark.
        auto creator = queryAs<IReadStreamCreator>(manager, iid::ReadStreamCreator);
        auto stream = Ref<IReadStream>::adopt(creator->CreateReadStream(url, nullptr));
        if (!stream)
            return "<no stream>";
        std::string bytes(std::size_t(stream->GetSize()), '\0');
        if (!bytes.empty() && !stream->ReadExact(bytes.data(), std::uint32_t(bytes.size())))
            return "<read failed>";
        return bytes;
    }
    Ref<IDataComponentNode> node(const char* path) { return Ref<IDataComponentNode>::adopt(data()->FindNodeExact(str(path).get())); }

    Ref<RecordingStatusDevice> recorded = Ref<RecordingStatusDevice>::adopt(new RecordingStatusDevice);
    ICDWriter* drive = nullptr;
    Ref<ICDR> disc;
    Ref<CDataDiscProject> project;
    Ref<CFilesystemCopy> copy;
};

TEST_F(FilesystemCopyOnDrive, TheTreeLabelNamesAndBootImageOfAUdfJolietIsoDisc)
{
    insertDvd("fsc.iso");
    prepare(disc.get());
    EXPECT_TRUE(copy->CheckSource(disc.get()));
    ASSERT_TRUE(copy->Copy(CopyTree | CopyBootImage | CopyLabel | CopyFilesystems));

    EXPECT_EQ(filesystems(), (std::vector<std::string>{"UDF 1.02", "Joliet", "ISO9660-Level 1"}));
    EXPECT_EQ(take(data()->GetLabel()), "SRC");
    // The tree comes from UDF, names as the host wrote them, data read from the disc.
    for (const char* file : {"readme.txt", "docs/numbers.txt", "docs/deep/note.txt", "blocks.bin", "boot.img"}) {
        SCOPED_TRACE(file);
        Ref<IDataComponentNode> n = node(file);
        ASSERT_TRUE(n);
        // Kind 1 is a file; the folder checked below has kind 0.
        EXPECT_EQ(n->GetKind(), 1);
        Ref<IString> source = Ref<IString>::adopt(n->GetSource());
        EXPECT_EQ(textOf(source.get()).rfind("embobj:", 0), 0u) << textOf(source.get());
        // Compared with the file on the host, not with the image, so a wrong extent or length on
        // the way shows up.
        EXPECT_EQ(bytesAt(source.get()), readAll(sourcePath(std::string("fsc/") + file)));
    }
    ASSERT_TRUE(node("empty"));
    EXPECT_EQ(node("empty")->GetKind(), 0);

    auto boot = elTorito();
    ASSERT_TRUE(boot);
    EXPECT_EQ(take(boot->GetBootOptions()).rfind("bootimage.raw:x86;noemulation;", 0), 0u);
    // The slice covers the file that starts at the boot image, not only its four load sectors.
    Ref<IString> bootSource = Ref<IString>::adopt(boot->GetBootImageSource());
    EXPECT_EQ(bytesAt(bootSource.get()), readAll(sourcePath("fsc/boot.img"))) << textOf(bootSource.get());
    EXPECT_TRUE(recorded->messages.empty());
}

TEST_F(FilesystemCopyOnDrive, FlagsZeroReadTheDiscButChangeNothing)
{
    insertDvd("fsc.iso");
    prepare(disc.get());
    // Success is still expected: no flags means nothing to take over, not an error.
    ASSERT_TRUE(copy->Copy(0));
    auto root = Ref<IDataComponentFolder>::adopt(data()->GetRootFolder());
    auto children = Ref<IEnum>::adopt(root->EnumChildren(7));
    EXPECT_EQ(children->GetCount(), 0);
    // The label a new project starts with, not the SRC that this disc carries.
    EXPECT_EQ(take(data()->GetLabel()), "Disc Label");
    EXPECT_TRUE(filesystems().empty());
    auto boot = elTorito();
    EXPECT_EQ(boot->GetBootImageSource(), nullptr);
    EXPECT_EQ(boot->GetBootOptions(), nullptr);
}

TEST_F(FilesystemCopyOnDrive, TheDataTrackOfAnEarlierSessionWhenTheLastHasNone)
{
    std::string image = readAll(sourcePath("l1.iso"));
    // The image file holds the tracks back to back, each in its own block size: the ISO in
    // 2048-byte blocks, then 300 silent audio blocks of 2352 bytes, 705600 bytes in all.
    const std::size_t blocks = image.size() / 2048;
    image += std::string(300 * 2352, '\0');
    // Start counts disc blocks, not file offsets. With an ISO of 200 blocks, track 1 covers 0 to
    // 199 and track 2 starts at 11600, although its bytes follow the ISO directly in the file.
    insert(image, "Medium=CD-ROM\nTracks=2\n[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=" +
                      std::to_string(blocks) + "\nType=data\n[Adapter0.Target0.Track2]\nSession=2\nStart=" +
                      std::to_string(blocks + 11400) + "\nSize=300\nType=audio\nBlockSize=2352\n");
    ASSERT_EQ(disc->GetSessionCount(), 2);
    prepare(disc.get());
    ASSERT_TRUE(copy->Copy(CopyTree | CopyLabel));
    EXPECT_EQ(take(data()->GetLabel()), "L1");
    ASSERT_TRUE(node("README.TXT"));
    EXPECT_EQ(bytesAt(Ref<IString>::adopt(node("README.TXT")->GetSource()).get()), "one\n");
}

TEST_F(FilesystemCopyOnDrive, AFolderWhoseExtentIsItsParentsIsCopiedEmpty)
{
    std::string image = readAll(sourcePath("l1dirs.iso"));
    // ECMA-119 8.4 and 9.1: the root record of the primary descriptor at block 16, and SUB's
    // record in the root directory, which is made to name the root's extent and length.
    auto at = [&](std::size_t offset) { return reinterpret_cast<std::uint8_t*>(image.data()) + offset; };
    const std::uint8_t* rootRecord = at(16 * 2048 + 156);
    // The extent's block number is little-endian in bytes 2 to 5: 17 00 00 00 in hex is block 23.
    // Byte 5 is widened first, since its shift could reach the sign bit of an int.
    const std::uint32_t root = rootRecord[2] | rootRecord[3] << 8 | rootRecord[4] << 16 | std::uint32_t(rootRecord[5]) << 24;
    std::uint8_t* sub = nullptr;
    // Byte 0 of a record is its length, which leads to the next one; byte 32 is the length of the
    // identifier that starts at byte 33. The walk ends at a length below 34, such as the zero
    // after the last record, and stays within the directory's first block.
    for (std::size_t off = 0; off + 33 < 2048 && at(root * 2048 + off)[0] >= 34; off += at(root * 2048 + off)[0])
        if (std::string(reinterpret_cast<const char*>(at(root * 2048 + off + 33)), at(root * 2048 + off)[32]) == "SUB")
            sub = at(root * 2048 + off);
    ASSERT_NE(sub, nullptr);
    // These 16 bytes, offsets 2 to 17, are extent and data length, each stored in both byte
    // orders. SUB now contains itself through its parent, and a copy that simply followed extents
    // would never finish.
    std::memcpy(sub + 2, rootRecord + 2, 16);
    insert(image, "Medium=DVD-ROM\n");
    prepare(disc.get());
    ASSERT_TRUE(copy->Copy(CopyTree | CopyLabel));
    ASSERT_TRUE(node("README.TXT"));
    Ref<IDataComponentNode> folder = node("SUB");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetKind(), 0);
    auto children = Ref<IEnum>::adopt(queryAs<IDataComponentFolder>(folder.get(), iid::DataComponentFolder)->EnumChildren(7));
    EXPECT_EQ(children->GetCount(), 0);
}

struct NamingCase {
    const char* iso;
    const char* name;
};

class FilesystemCopyNaming : public FilesystemCopyOnDrive, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(FilesystemCopyNaming, APlainIsoDiscIsNamedByWhatItsIdentifiersNeed)
{
    insertDvd(GetParam().iso);
    prepare(disc.get());
    ASSERT_TRUE(copy->Copy(CopyFilesystems));
    // The whole list is compared, so a Joliet or UDF name beside the expected one would fail too.
    EXPECT_EQ(filesystems(), std::vector<std::string>{GetParam().name});
}

// Upper-case 8.3 files; the same with a folder (a folder's identifier has no version and needs
// no more than level 1); a 20-character name; a lower-case identifier.
INSTANTIATE_TEST_SUITE_P(Discs, FilesystemCopyNaming,
                         ::testing::Values(NamingCase{"l1.iso", "ISO9660-Level 1"},
                                           NamingCase{"l1dirs.iso", "ISO9660-Level 1"},
                                           NamingCase{"l2.iso", "ISO9660-Level 2"},
                                           NamingCase{"lower.iso", "Romeo"}),
                         [](const ::testing::TestParamInfo<NamingCase>& info) {
                             // A test name may hold letters, digits and underscores, but no dot,
                             // so l1dirs.iso becomes l1dirs.
                             std::string name = info.param.iso;
                             return name.substr(0, name.find('.'));
                         });

TEST_F(FilesystemCopyOnDrive, ASourceIsCheckedForContentAndFilesystems)
{
    // 300 zero blocks make a disc with content but nothing that describes a file system, which
    // sets this case apart from the blank disc in the next test.
    insert(std::string(300 * 2048, '\0'), "Medium=DVD-ROM\n");
    prepare(disc.get());
    EXPECT_FALSE(copy->CheckSource(disc.get()));
    ASSERT_FALSE(recorded->messages.empty());
    EXPECT_EQ(recorded->messages.back().context1, 30);
    EXPECT_EQ(recorded->messages.back().context2, 1);
    EXPECT_EQ(recorded->messages.back().id, -76);
    EXPECT_EQ(ORBX_GetLastError(), -76);
    EXPECT_FALSE(copy->Copy(CopyTree)) << "no file system to read";

    auto unset = Ref<CFilesystemCopy>::adopt(new CFilesystemCopy(manager, recorded.get()));
    EXPECT_FALSE(unset->Copy(CopyTree)) << "no source, no project";
    // Source and project are both needed: the first Copy has neither, the second has a source but
    // still no project to write to.
    ASSERT_TRUE(unset->SetSource(disc.get()));
    EXPECT_FALSE(unset->Copy(CopyTree)) << "no data component";
}

TEST_F(FilesystemCopyOnDrive, ABlankDiscIsEmpty)
{
    // No bytes and a blank status: the check reports -80 here, where the zero-filled disc gave
    // -76, while context1 is 30 for both.
    insert("", "Medium=DVD-R\nStatus=blank\n");
    prepare(disc.get());
    EXPECT_FALSE(copy->CheckSource(disc.get()));
    ASSERT_FALSE(recorded->messages.empty());
    EXPECT_EQ(recorded->messages.back().id, -80);
    EXPECT_EQ(recorded->messages.back().context1, 30);
}

TEST_F(FilesystemCopyOnDrive, ABootImageWithoutAPlaceOnTheDiscGetsNoSource)
{
    insertDvd("fsc.iso");
    auto wrapped = Ref<ICDR>::adopt(new DiscWithoutBootPlace(disc.get()));
    prepare(wrapped.get());
    // Copy succeeds all the same: the boot component stays without source and options, and the
    // tree arrives as usual.
    ASSERT_TRUE(copy->Copy(CopyTree | CopyBootImage));
    auto boot = elTorito();
    EXPECT_EQ(boot->GetBootImageSource(), nullptr);
    EXPECT_EQ(boot->GetBootOptions(), nullptr);
    EXPECT_TRUE(node("readme.txt"));
}

} // namespace
