// Building a volume into one stream: where the descriptor set and the El Torito pieces go,
// the descriptors' fields, the area lists, a volume without room and an aborted build. The
// Pair suite writes images that isoinfo, xorriso, 7zz and dumpet judge on Linux.
#include "FsTestSupport.h"

#include "orbx/IEnum.h"
#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "orbx/MessageId.h"
#include "orbx/OrbxExports.h"
#include "fs/CElToritoBootImage.h"
#include "fs/ElTorito.h"
#include "fs/CISODirectory.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"
#include "fs/DiscInfoFile.h"
#include "orbx/IFilesystemDiscInfo.h"
#include "orbx/IDirectory.h"
#include "orbx/IFile.h"
#include "fs/ShortNames.h"
#include "fs/CReadStream2BlockSource.h"
#include "fs/udf/CEnumExtents.h"
#include "fs/udf/CNodeIterator.h"
#include "fs/udf/UdfVolumeReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace orbx;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

class Status final : public CInterface_Impl<IStatusDevice, iid::StatusDevice> {
public:
    void SetClassFilter(std::int32_t, std::uint8_t) override {}
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    bool IsFiltered(std::int32_t) override { return false; }
    void Message(std::int32_t, std::int32_t, std::int32_t id, IProperties* p) override
    {
        std::int32_t v = -1;
        if (p)
            p->GetIntA("MKISOFS", &v);
        messages.push_back({id, v});
        IInterface* folder = nullptr;
        if (p && p->GetInterfaceA("FOLDER", &folder)) {
            Ref<IInterface> held = Ref<IInterface>::adopt(folder);
            Ref<IString> text = queryAs<IString>(folder, iid::String);
            folders.push_back(text && text->GetW() ? text->GetW() : L"");
        }
    }
    void SetProgress(std::int32_t channel, std::int32_t value) override
    {
        if (channel == 4)
            progress.push_back(value);
    }
    void SetProgress2(std::int32_t, std::int32_t) override {}
    bool IsAborted(std::int32_t) override { return abortAt >= 0 && std::int32_t(progress.size()) > abortAt; }
    IProperties* CreateProperties() override { return ORBX_CreateProperties(); }
    void SetSpeed(std::int32_t, std::uint64_t) override {}

    std::vector<std::pair<std::int32_t, std::int32_t>> messages;
    std::vector<std::wstring> folders;  // the FOLDER parameter of each message that has one
    std::vector<std::int32_t> progress;
    std::int32_t abortAt = -1;  // progress reports before the first abort poll that says yes

    std::int32_t count(std::int32_t id) const
    {
        std::int32_t n = 0;
        for (const auto& m : messages)
            n += m.first == id;
        return n;
    }
};

struct Volume {
    Ref<Status> status = Ref<Status>::adopt(new Status);
    Ref<CISOFilesystem> fs;
    Ref<IVolume> face;
    CISOVolume* v = nullptr;
    Ref<IDirectory> root;
    std::vector<Bytes*> keep;

    explicit Volume(std::uint32_t flags, const char* label = "DISC")
    {
        fs = Ref<CISOFilesystem>::adopt(new CISOFilesystem(fstest::manager(), flags));
        face = Ref<IVolume>::adopt(fs->CreateVolume(status.get()));
        void* p = nullptr;
        face->QueryInterface(kCISOVolumeIdentity, &p);
        v = static_cast<CISOVolume*>(p);
        v->Release();
        root = Ref<IDirectory>::adopt(face->GetRootDirectory());
        face->SetLabel(fstest::str(label).get());
    }
    ~Volume()
    {
        face.reset();
        for (Bytes* b : keep)
            delete b;
    }
    IReadStream* bytes(Bytes data)
    {
        keep.push_back(new Bytes(std::move(data)));
        return fstest::memoryStream(*keep.back()).detach();
    }
    Ref<IFile> file(IDirectory* d, const char* name, Bytes data)
    {
        Ref<IReadStream> s = Ref<IReadStream>::adopt(bytes(std::move(data)));
        return Ref<IFile>::adopt(d->AddFile(fstest::str(name).get(), s.get()));
    }
    Ref<IDirectory> folder(IDirectory* d, const char* name)
    {
        return Ref<IDirectory>::adopt(d->AddDirectory(fstest::str(name).get()));
    }
    void boot(Bytes image, const char* options = "bootimage.raw:x86;noemulation;4;0;")
    {
        Ref<IElToritoBootImage> b = Ref<IElToritoBootImage>::adopt(ParseElToritoBootOptions(fstest::str(options).get()));
        ASSERT_TRUE(b);
        Ref<IReadStream> s = Ref<IReadStream>::adopt(bytes(std::move(image)));
        IXAVolume* x = static_cast<IXAVolume*>(v);
        ASSERT_TRUE(x->SetBootImage(b.get()));
        ASSERT_TRUE(x->SetBootImageStream(s.get()));
    }
    Bytes image()
    {
        Ref<IReadStream> c = Ref<IReadStream>::adopt(face->GetContentStream());
        if (!c)
            return {};
        Bytes out(std::size_t(c->GetSize()));
        EXPECT_TRUE(c->Rewind());
        EXPECT_TRUE(c->ReadExact(out.data(), std::uint32_t(out.size())));
        return out;
    }
};

const std::uint8_t* sector(const Bytes& image, std::size_t n) { return image.data() + n * 2048; }

std::string field(const std::uint8_t* d, std::size_t offset, std::size_t length)
{
    return std::string(reinterpret_cast<const char*>(d + offset), length);
}

// The descriptor type at each sector from 16 through the terminator.
std::vector<int> descriptorTypes(const Bytes& image)
{
    std::vector<int> types;
    for (std::size_t s = 16; (s + 1) * 2048 <= image.size(); ++s) {
        const std::uint8_t* d = sector(image, s);
        if (field(d, 1, 5) != "CD001")
            break;
        types.push_back(d[0]);
        if (d[0] == 255)
            break;
    }
    return types;
}

// Every record of the tree under a descriptor, depth first in record order, one line each:
// path, extent and data length. A Joliet name is kept by its low bytes (the tests' names are
// ASCII).
void listTree(const Bytes& image, std::uint32_t extent, std::uint32_t length, const std::string& path, bool wide,
              std::string& out)
{
    const std::size_t end = std::size_t(extent) * 2048 + length;
    ASSERT_LE(end, image.size()) << path;
    for (std::size_t at = std::size_t(extent) * 2048; at < end;) {
        const std::uint8_t* r = image.data() + at;
        if (r[0] == 0) {
            at = (at / 2048 + 1) * 2048;
            continue;
        }
        ASSERT_LE(at + r[0], end) << path;
        at += r[0];
        const std::uint8_t nameLength = r[32];
        if (nameLength == 1 && r[33] <= 1)
            continue;
        std::string name;
        for (std::uint8_t i = wide ? 1 : 0; i < nameLength; i += wide ? 2 : 1)
            name += char(r[33 + i]);
        const std::string line = path + "/" + name;
        out += line + " " + std::to_string(le32(r + 2)) + " " + std::to_string(le32(r + 10)) + "\n";
        if (r[25] & 2)
            listTree(image, le32(r + 2), le32(r + 10), line, wide, out);
    }
}

// The records of the primary tree (descriptor at 16) and, when there is one, the Joliet tree.
std::string treeLayout(const Bytes& image)
{
    std::string out;
    for (std::size_t s = 16; (s + 1) * 2048 <= image.size(); ++s) {
        const std::uint8_t* d = sector(image, s);
        if (field(d, 1, 5) != "CD001" || d[0] == 255)
            break;
        if (d[0] != 1 && d[0] != 2)
            continue;
        out += d[0] == 1 ? "primary\n" : "joliet\n";
        listTree(image, le32(d + 156 + 2), le32(d + 156 + 10), "", d[0] == 2, out);
    }
    return out;
}

std::uint64_t fnv1a(const std::string& text)
{
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// The disc a build continues: one region of each kind from 0 to 6 at 300 + 10 x kind, a
// two-block recognition sequence and a disc-information file of one session.
class FakeDiscInfo final : public CInterface_Impl<IFilesystemDiscInfo, iid::FilesystemDiscInfo> {
public:
    std::uint32_t GetRegionCount() override { return 7; }
    std::uint64_t GetRegionStart(std::uint32_t i) override { return 300 + 10 * i; }
    std::uint64_t GetRegionEnd(std::uint32_t i) override { return GetRegionStart(i) + GetRegionLength(i); }
    std::uint64_t GetRegionLength(std::uint32_t) override { return 5; }
    std::uint32_t GetRegionKind(std::uint32_t i) override { return i; }
    std::int32_t GetRecognitionRegion() override { return 3; }
    std::int32_t GetFirstAnchorRegion() override { return 1; }
    std::int32_t GetSecondAnchorRegion() override { return 2; }
    const std::uint8_t* GetRecognitionSequence() override { return sequence.data(); }
    std::int32_t GetRecognitionSequenceSize() override { return std::int32_t(sequence.size()); }
    std::uint64_t GetMainSequenceLocation() override { return 0; }
    std::uint32_t GetUdfRevision() override { return 0xFFFFFFFF; }
    IReadStream* GetDiscInfoFile() override { return WriteDiscInfoFile(fstest::manager(), sessions); }
    std::uint64_t GetDiscInfoLocation() override { return 0x77; }
    IElToritoBootImage* GetBootImage() override { return nullptr; }
    std::uint64_t GetBootImageSector() override { return ~0ull; }
    std::uint64_t GetBootImageSize() override { return ~0ull; }
    IEnum* GetFilesystemNames() override { return nullptr; }
    void DeletingDestructor(std::uint32_t) override { delete this; }

    Bytes sequence = Bytes(4096, 0x5A);
    std::vector<DiscInfoSession> sessions = {{0, 0x20, 0}};
};

struct Continued {
    Volume vol;
    Ref<FakeDiscInfo> info = Ref<FakeDiscInfo>::adopt(new FakeDiscInfo);

    explicit Continued(std::uint32_t flags = 0x19) : vol(flags)
    {
        vol.file(vol.root.get(), "README.TXT", Bytes(6, 'x'));
        vol.v->SetContinuedDiscInfo(info.get());
    }
};

} // namespace

TEST(VolumeBuild, AContinuedDiscGetsADescriptorCopyAndADiscInformationFile)
{
    Continued c;
    ASSERT_TRUE(c.vol.face->Build(0));
    const Bytes image = c.vol.image();
    // The regions the disc keeps are zeros the new session does not use; the anchor, the
    // recognition sequence and the metadata extent are free again.
    for (std::uint32_t kind : {0u, 2u, 4u, 6u})
        EXPECT_EQ(Bytes(sector(image, 300 + 10 * kind), sector(image, 305 + 10 * kind)), Bytes(5 * 2048, 0)) << kind;
    EXPECT_EQ(c.vol.v->GetDescriptorCopyStart(), 257);
    EXPECT_EQ(c.vol.v->GetDescriptorCopyLength(), 3);
    EXPECT_EQ(descriptorTypes(Bytes(image.begin() + 241 * 2048, image.end())), (std::vector<int>{1, 2, 255}))
        << "the copy at 257 as the set at 16 is";
    EXPECT_TRUE(std::equal(sector(image, 16), sector(image, 19), sector(image, 257)));

    const std::int64_t dif = c.vol.v->GetDiscInfoLocation();
    ASSERT_GT(dif, 257);
    EXPECT_EQ(c.vol.v->GetDiscInfoSectors(), 1);
    char tag[64];
    ASSERT_TRUE(FormatDifLocation(tag, sizeof tag, std::uint64_t(dif)));
    const std::uint8_t* pvd = sector(image, 16);
    EXPECT_EQ(field(pvd, 446, std::strlen(tag)), tag);
    EXPECT_EQ(pvd[446 + std::strlen(tag)], ' ');
    EXPECT_EQ(ParseDifLocation(field(pvd, 446, 63).c_str()), std::uint64_t(dif));

    Ref<IReadStream> file = Ref<IReadStream>::adopt(fstest::manager()->CreateSectionedReadStream(
        Ref<IReadStream>::adopt(c.vol.face->GetContentStream()).get(), std::uint64_t(dif) * 2048, 2048, nullptr));
    std::vector<DiscInfoSession> sessions;
    ASSERT_TRUE(ReadDiscInfoFile(sessions, file.get()));
    ASSERT_EQ(sessions.size(), 2u) << "the disc's session and the new one";
    // The earlier session had no descriptor copy: its recognition sequence is kept again, 64
    // sectors past the new copy, with a zero block after it.
    const std::int64_t kept = sessions[0].isoDescriptorPosition;
    EXPECT_GE(kept, 257 + 3 + 64);
    EXPECT_EQ(sessions[0], (DiscInfoSession{kept, 0x20, 0x77}));
    EXPECT_EQ(Bytes(sector(image, std::size_t(kept)), sector(image, std::size_t(kept) + 2)), c.info->sequence);
    EXPECT_EQ(Bytes(sector(image, std::size_t(kept) + 2), sector(image, std::size_t(kept) + 3)), Bytes(2048, 0));
    EXPECT_EQ(sessions[1], (DiscInfoSession{257, 0, 0}));
}

TEST(VolumeBuild, DescriptorSetAndElToritoPiecesLieWhereReadersLook)
{
    struct Case {
        std::uint32_t flags;
        bool boot;
        std::vector<int> types;
    } cases[] = {
        {0x19, false, {1, 2, 255}},
        {0x19, true, {1, 0, 2, 255}},
        {0x01, true, {1, 0, 255}},
        {0x02, false, {1, 255}},
    };
    for (const Case& c : cases) {
        Volume vol(c.flags);
        vol.file(vol.root.get(), "README.TXT", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
        if (c.boot)
            vol.boot(Bytes(2048, 0));
        ASSERT_TRUE(vol.face->Build(0)) << std::hex << c.flags;
        EXPECT_TRUE(vol.v->IsBuilt());
        EXPECT_TRUE(vol.face->IsLocked());
        const Bytes image = vol.image();
        EXPECT_EQ(descriptorTypes(image), c.types) << std::hex << c.flags << " boot " << c.boot;
        EXPECT_EQ(std::int64_t(image.size()), vol.v->GetVolumeBytes());
        const std::uint8_t* pvd = sector(image, 16);
        EXPECT_EQ(le32(pvd + 80) * 2048u, image.size()) << "the space size counts every sector";
        EXPECT_EQ(be32(pvd + 84), le32(pvd + 80));
        EXPECT_EQ(field(pvd, 40, 32), "DISC" + std::string(28, ' '));
        EXPECT_EQ(field(pvd, 574, 128), "VORTANIX" + std::string(120, ' '));
        EXPECT_EQ(field(pvd, 8, 32), std::string(32, ' '));
        EXPECT_EQ(field(pvd, 446, 128), std::string(128, ' ')) << "no disc-information file";
        // The root record names the root's extent, whose "." record points at itself.
        const std::uint32_t rootExtent = le32(pvd + 158);
        ASSERT_LT(rootExtent * 2048u, image.size());
        EXPECT_EQ(le32(sector(image, rootExtent) + 2), rootExtent);
        EXPECT_EQ(pvd[156], 34);
        EXPECT_EQ(pvd[156 + 25], 2);
        if (c.boot) {
            const std::uint8_t* boot = sector(image, 17);
            EXPECT_EQ(field(boot, 7, 23), kElToritoSystemId);
            const std::uint32_t catalog = le32(boot + 71);
            ASSERT_LT(catalog * 2048u, image.size());
            const std::uint8_t* entry = sector(image, catalog) + 32;
            EXPECT_EQ(entry[0], 0x88) << "bootable default entry";
            EXPECT_EQ(le32(entry + 8), 258u) << "the image after the start sector";
            EXPECT_EQ(image.size(), 259u * 2048);
        }
        if (c.flags & 0x08) {
            const std::uint8_t* svd = sector(image, c.boot ? 18 : 17);
            EXPECT_EQ(field(svd, 88, 3), "%/E");
            EXPECT_EQ(field(svd, 40, 8), std::string("\0D\0I\0S\0C", 8));
            EXPECT_EQ(field(svd, 48, 2), std::string("\0 ", 2));
            EXPECT_EQ(field(svd, 574, 16), std::string("\0V\0O\0R\0T\0A\0N\0I\0X", 16));
            EXPECT_EQ(svd[702 + 36], ' ');
            EXPECT_NE(le32(svd + 158), rootExtent) << "the Joliet tree has its own root";
        }
    }
}

// A hard-disk image: a master boot record whose one partition is of the type, in the entry.
Bytes hardDiskImage(std::uint8_t type, std::size_t entry = 0)
{
    Bytes image(4 * 512, 0x33);
    std::fill(image.begin() + 446, image.begin() + 510, 0);
    image[446 + 16 * entry] = 0x80;
    image[446 + 16 * entry + 4] = type;
    image[510] = 0x55;
    image[511] = 0xAA;
    return image;
}

TEST(VolumeBuild, TheDefaultEntryNamesTheSystemTypeAndAnImageWithoutTableIsNoError)
{
    struct Case {
        const char* options;
        Bytes image;
        std::uint8_t systemType;
    } cases[] = {
        {"bootimage.raw:x86;harddisk;1;0;", hardDiskImage(0x0C), 0x0C},
        {"bootimage.raw:x86;harddisk;1;0;", hardDiskImage(0x83, 1), 0x83},
        {"bootimage.raw:x86;noemulation;4;0;", hardDiskImage(0x0C), 0},
    };
    for (const Case& c : cases) {
        Volume vol(0x19);
        vol.file(vol.root.get(), "README.TXT", Bytes(6, 'x'));
        vol.boot(c.image, c.options);
        ORBX_SetLastError(0, nullptr);
        ASSERT_TRUE(vol.face->Build(0)) << c.options;
        EXPECT_EQ(ORBX_GetLastError(), 0) << "a build that succeeds leaves no error";
        EXPECT_EQ(vol.status->messages, (std::vector<std::pair<std::int32_t, std::int32_t>>{{79, 0}}))
            << "the image is placed as it is, without its table";
        const Bytes image = vol.image();
        const std::uint8_t* entry = sector(image, le32(sector(image, 17) + 71)) + 32;
        EXPECT_EQ(entry[4], c.systemType) << c.options;
        EXPECT_EQ(Bytes(sector(image, le32(entry + 8)), sector(image, le32(entry + 8)) + c.image.size()), c.image)
            << "the image is read from its start";
    }
}

TEST(VolumeBuild, TheSmallVolumeOfLevel1AndJolietHasTheSectorsOfItsParts)
{
    Volume vol(0x19);
    vol.file(vol.root.get(), "README.TXT", Bytes(6, 'x'));
    ASSERT_TRUE(vol.face->Build(0));
    const Bytes image = vol.image();
    ASSERT_EQ(image.size(), 26u * 2048);
    const std::uint8_t* pvd = sector(image, 16);
    EXPECT_EQ(le32(pvd + 140), 20u) << "L path table after the root at 19";
    EXPECT_EQ(le32(pvd + 158), 19u);
    EXPECT_EQ(le32(pvd + 132), 10u);
    EXPECT_EQ(field(image.data(), 25 * 2048, 6), std::string(6, 'x')) << "the file after both trees";
    // Area lists: the directories, path tables and the file touch and make one run of
    // file data (the trees place their extents as such); the descriptors are structures; the
    // system area is in neither.
    ASSERT_EQ(vol.v->GetAreaExtentCount(0), 1u);
    EXPECT_EQ(vol.v->GetAreaExtentStart(0, 0), 19u);
    EXPECT_EQ(vol.v->GetAreaExtentLength(0, 0), 7u);
    ASSERT_EQ(vol.v->GetAreaExtentCount(1), 1u);
    EXPECT_EQ(vol.v->GetAreaExtentStart(1, 0), 16u);
    EXPECT_EQ(vol.v->GetAreaExtentLength(1, 0), 3u);
}

// Where every name and every extent of a tree lands is what an image made earlier holds, and
// tools compare images of the same tree: a build keeps it byte for byte (the digests are
// those of the layout as first built; on a mismatch the message shows the listing). The tree
// makes the naming and the placement work: three folders whose names share their 8.3 form,
// each of 150 files whose Level 1 names all share one template (counters up to three digits),
// every tenth file given the data stream of the one before it, with Level 1 and Joliet, with
// UDF beside them, and with Level 2.
TEST(VolumeBuild, ATreeOfSharedNamesAndCopiesKeepsItsLayout)
{
    const struct {
        std::uint32_t flags;
        std::uint64_t digest;
    } cases[] = {{0x19, 4189352743110665572ull}, {0x99, 18136215125585610284ull}, {0x1A, 2346954405973222165ull}};
    for (const auto& c : cases) {
        Volume vol(c.flags);
        for (int f = 0; f < 3; ++f) {
            Ref<IDirectory> d = vol.folder(vol.root.get(), ("Folder number " + std::to_string(f)).c_str());
            Ref<IReadStream> previous;
            for (int i = 0; i < 150; ++i) {
                const std::string name = "File with a long name " + std::to_string(i) + ".dat";
                Ref<IReadStream> data = i % 10 == 9
                                            ? previous
                                            : Ref<IReadStream>::adopt(vol.bytes(Bytes(std::size_t(i * 37 % 5000), std::uint8_t(i))));
                ASSERT_TRUE(Ref<IFile>::adopt(d->AddFile(fstest::str(name.c_str()).get(), data.get())));
                previous = data;
            }
        }
        ASSERT_TRUE(vol.face->Build(0)) << std::hex << c.flags;
        const std::string layout = treeLayout(vol.image());
        EXPECT_EQ(fnv1a(layout), c.digest) << std::hex << c.flags << "\n" << layout.substr(0, 3000);
    }
}

TEST(VolumeBuild, CdRomXaSectorsAndTheSpaceSizeInSectors)
{
    Volume vol(0x21);
    vol.file(vol.root.get(), "A.TXT", Bytes(3000, 'a'));
    ASSERT_TRUE(vol.face->Build(0));
    Ref<IReadStream> c = Ref<IReadStream>::adopt(vol.face->GetContentStream());
    ASSERT_EQ(c->GetSize() % 2336, 0u);
    Bytes image(std::size_t(c->GetSize()));
    ASSERT_TRUE(c->Rewind());
    ASSERT_TRUE(c->ReadExact(image.data(), std::uint32_t(image.size())));
    const std::uint8_t* s16 = image.data() + 16 * 2336;
    const std::uint8_t* s17 = image.data() + 17 * 2336;
    EXPECT_EQ(Bytes(s16, s16 + 8), (Bytes{0, 0, 9, 0, 0, 0, 9, 0}));
    EXPECT_EQ(Bytes(s17, s17 + 8), (Bytes{0, 0, 0x89, 0, 0, 0, 0x89, 0}));
    const std::uint8_t* pvd = s16 + 8;
    EXPECT_EQ(field(pvd, 8, 17), "CD-RTOS CD-BRIDGE");
    EXPECT_EQ(field(pvd, 1024, 8), "CD-XA001");
    EXPECT_EQ(le32(pvd + 80), image.size() / 2336) << "sectors, not bytes over 2048";
}

TEST(VolumeBuild, TheVolumeSpaceOfALaterSessionCountsFromSectorZero)
{
    struct Case {
        std::uint32_t flags;
        std::uint32_t base;
        std::size_t blockBytes, header;  // an XA sector's user data follows its 8-byte subheader
    } cases[] = {
        {0x19, 0, 2048, 0},
        {0x19, 1000, 2048, 0},
        {0x21, 11700, 2336, 8},
    };
    for (const Case& c : cases) {
        Volume vol(c.flags);
        vol.file(vol.root.get(), "README.TXT", Bytes(6, 'x'));
        vol.v->SetBaseSector(c.base);
        ASSERT_TRUE(vol.face->Build(0)) << c.base;
        Ref<IReadStream> content = Ref<IReadStream>::adopt(vol.face->GetContentStream());
        Bytes image(std::size_t(content->GetSize()));
        ASSERT_TRUE(content->Rewind());
        ASSERT_TRUE(content->ReadExact(image.data(), std::uint32_t(image.size())));
        const std::uint32_t blocks = std::uint32_t(image.size() / c.blockBytes);
        EXPECT_EQ(std::int64_t(image.size()), vol.v->GetVolumeBytes()) << "the content keeps its own length";
        for (std::size_t at : {std::size_t(16), std::size_t(17)}) {
            const std::uint8_t* d = image.data() + at * c.blockBytes + c.header;
            if (d[0] == 255)
                continue;  // no Joliet tree
            EXPECT_EQ(le32(d + 80), c.base + blocks) << c.base << " descriptor at " << at;
            EXPECT_EQ(be32(d + 84), c.base + blocks);
            EXPECT_GE(le32(d + 158), c.base + 16) << "the root is an address on the whole disc";
            EXPECT_LT(le32(d + 158), le32(d + 80));
        }
    }
}

TEST(VolumeBuild, FailuresLeaveTheVolumeUnbuiltAndUnlocked)
{
    struct Case {
        const char* what;
        std::int32_t abortAt;   // -1: no abort
        std::int32_t preset;    // a standalone file's preset sector, -2 for none
        std::int32_t notEnoughSpace;
    } cases[] = {
        {"a standalone file at sector 16", -1, 16, 1},
        {"an abort at the first check", 1, -2, 0},
        {"an abort after the descriptors", 3, -2, 0},
        {"an abort before the end", 4, -2, 0},
    };
    for (const Case& c : cases) {
        Volume vol(0x19);
        vol.file(vol.root.get(), "A.TXT", Bytes(10, 'a'));
        Ref<IFile> standalone;
        if (c.preset != -2) {
            Ref<IReadStream> s = Ref<IReadStream>::adopt(vol.bytes(Bytes(100, 's')));
            standalone = Ref<IFile>::adopt(static_cast<IXAVolume*>(vol.v)->CreateFile(fstest::str("S").get(), c.preset, s.get()));
            ASSERT_TRUE(standalone);
        }
        vol.status->abortAt = c.abortAt;
        ORBX_SetLastError(0, nullptr);
        EXPECT_FALSE(vol.face->Build(0)) << c.what;
        EXPECT_FALSE(vol.v->IsBuilt()) << c.what;
        EXPECT_FALSE(vol.face->IsLocked()) << c.what;
        EXPECT_EQ(Ref<IReadStream>::adopt(vol.face->GetContentStream()).get(), nullptr) << c.what;
        EXPECT_EQ(vol.status->count(-107), c.notEnoughSpace) << c.what;
        if (c.notEnoughSpace) {
            EXPECT_EQ(ORBX_GetLastError(), -107) << c.what;
        }
        // Nothing of the failed build stays in the way of the next one.
        vol.status->abortAt = -1;
        if (standalone)
            static_cast<IXAVolume*>(vol.v)->RemoveFile(standalone.get());
        EXPECT_TRUE(vol.face->Build(0)) << c.what;
    }
}

// A chain of folders D1/D2/... below the root; answers the deepest.
Ref<IDirectory> nestFolders(Volume& vol, IDirectory* from, const char* prefix, int levels)
{
    Ref<IDirectory> at(from);
    for (int i = 1; i <= levels; ++i)
        at = vol.folder(at.get(), (prefix + std::to_string(i)).c_str());
    return at;
}

// The root is level 1 and ECMA-119 allows 8 levels: a tree deeper than that is built as it
// is, and the build warns once, naming the first folder past level 8 by its path, as long as
// an ISO 9660 tree is written. The warning is no error, so it is not the last error.
TEST(VolumeBuild, AnIsoTreeDeeperThanEightLevelsIsBuiltWithOneWarning)
{
    const std::wstring eighth = L"/D1/D2/D3/D4/D5/D6/D7/D8";
    struct Case {
        const char* what;
        std::uint32_t flags;
        int levels;
        std::vector<std::wstring> warned;
    } cases[] = {
        {"down to level 8", 0x01, 7, {}},
        {"one folder at level 9", 0x01, 8, {eighth}},
        {"13 levels with Joliet and UDF", 0x409, 12, {eighth}},
        {"13 levels at Level 2", 0x02, 12, {eighth}},
        {"13 levels in UDF alone", 0x400, 12, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Volume vol(c.flags);
        Ref<IDirectory> deepest = nestFolders(vol, vol.root.get(), "D", c.levels);
        vol.file(deepest.get(), "DEEP.TXT", Bytes(5, 'd'));
        ORBX_SetLastError(-1, nullptr);
        ASSERT_TRUE(vol.face->Build(0));
        EXPECT_EQ(vol.status->count(MessageId::IsoFolderTooDeep), std::int32_t(c.warned.size()));
        EXPECT_EQ(vol.status->folders, c.warned);
        EXPECT_EQ(ORBX_GetLastError(), -1);
        if (c.flags & 0x03) {
            const Bytes image = vol.image();
            Ref<IReadStream> copy = fstest::memoryStream(image);
            Ref<IVolume> attached = Ref<IVolume>::adopt(vol.fs->AttachVolume(copy.get(), nullptr));
            ASSERT_TRUE(attached);
            void* p = nullptr;
            ASSERT_TRUE(attached->QueryInterface(kCISOVolumeIdentity, &p));
            CISOVolume* read = static_cast<CISOVolume*>(p);
            read->Release();
            std::string path;
            for (int i = 1; i <= c.levels; ++i)
                path += "/D" + std::to_string(i);
            std::uint32_t extent = 0;
            EXPECT_TRUE(read->LookupPath(path.c_str(), &extent)) << "the deepest folder stays in its place";
        }
    }
}

// Of two branches past level 8 the warning names the one met first going down level by level,
// and says it once.
TEST(VolumeBuild, TheDepthWarningNamesTheShallowestFolderPastLevelEightOnce)
{
    Volume vol(0x01);
    nestFolders(vol, vol.root.get(), "A", 10);
    Ref<IDirectory> b = vol.folder(vol.root.get(), "B");
    nestFolders(vol, b.get(), "C", 7);
    ASSERT_TRUE(vol.face->Build(0));
    EXPECT_EQ(vol.status->count(MessageId::IsoFolderTooDeep), 1);
    EXPECT_EQ(vol.status->folders, std::vector<std::wstring>{L"/A1/A2/A3/A4/A5/A6/A7/A8"});
}

TEST(VolumeBuild, ABuiltVolumeBuildsAtOnceAndAnUnbuiltOneAnew)
{
    Volume vol(0x01);
    vol.file(vol.root.get(), "A.TXT", Bytes(10, 'a'));
    ASSERT_TRUE(vol.face->Build(0));
    Ref<IReadStream> first = Ref<IReadStream>::adopt(vol.face->GetContentStream());
    const Bytes before = vol.image();
    const std::size_t reports = vol.status->progress.size();
    ASSERT_TRUE(vol.face->Build(0));
    EXPECT_EQ(Ref<IReadStream>::adopt(vol.face->GetContentStream()).get(), first.get());
    EXPECT_EQ(vol.status->progress.size(), reports) << "nothing runs again";
    EXPECT_EQ(vol.status->progress.back(), 100);
    ASSERT_TRUE(vol.face->Unbuild());
    EXPECT_FALSE(vol.face->IsLocked());
    ASSERT_TRUE(vol.face->Build(0));
    const Bytes after = vol.image();
    ASSERT_EQ(after.size(), before.size());
    // The dates of the descriptors were made with the volume: the second build is the first.
    EXPECT_TRUE(after == before) << "a rebuild lays the volume out as before";

    // The taken result reads the same bytes after the volume was unlocked and built anew (its
    // records are made when first read, from the tree as it then stands).
    void* taken = nullptr;
    ASSERT_TRUE(vol.v->TakeBuildResult(&taken));
    ASSERT_NE(taken, nullptr);
    std::unique_ptr<CISOVolume::BuildResult> result(static_cast<CISOVolume::BuildResult*>(taken));
    EXPECT_FALSE(vol.face->IsLocked());
    EXPECT_FALSE(vol.v->IsBuilt());
    EXPECT_EQ(Ref<IReadStream>::adopt(vol.face->GetContentStream()).get(), nullptr);
    ASSERT_TRUE(vol.face->Build(0));
    Bytes kept(before.size());
    ASSERT_TRUE(result->content->Rewind());
    ASSERT_TRUE(result->content->ReadExact(kept.data(), std::uint32_t(kept.size())));
    EXPECT_TRUE(kept == before);
    // The built image attached: its build answers true at once and keeps its content.
    Ref<IReadStream> copy = fstest::memoryStream(kept);
    Ref<IVolume> attached = Ref<IVolume>::adopt(vol.fs->AttachVolume(copy.get(), nullptr));
    ASSERT_TRUE(attached);
    Ref<IReadStream> attachedContent = Ref<IReadStream>::adopt(attached->GetContentStream());
    EXPECT_TRUE(attached->Build(0));
    EXPECT_TRUE(attached->IsLocked());
    EXPECT_EQ(Ref<IReadStream>::adopt(attached->GetContentStream()).get(), attachedContent.get());

    void* none = nullptr;
    vol.face->Unbuild();
    ASSERT_TRUE(vol.v->TakeBuildResult(&none));
    EXPECT_EQ(none, nullptr) << "nothing built, nothing to take";
}

// What the UDF reader finds in a built volume: every file with its size, and, for those
// asked for, the extents of its entry.
struct UdfFound {
    std::map<std::string, std::uint64_t> sizes;
    std::map<std::string, std::vector<std::uint64_t>> extents;
    std::wstring description;
};

void walkUdf(fs::udf::CNodeIterator& dir, const std::string& prefix, UdfFound& out)
{
    for (; dir.HasCurrent(); dir.MoveNext()) {
        std::string name;
        for (wchar_t c : dir.GetName())
            name += char(c);
        const std::string path = prefix.empty() ? name : prefix + "/" + name;
        if (dir.IsDirectory()) {
            std::unique_ptr<fs::udf::CNodeIterator> child(dir.OpenChild());
            child->Load();
            walkUdf(*child, path, out);
            continue;
        }
        out.sizes[path] = dir.GetInformationLength();
        fs::udf::CEnumExtents* e = dir.EnumAllocationDescriptors();
        for (; e && e->HasCurrent(); e->MoveNext())
            out.extents[path].push_back(e->LengthBytes());
        if (e)
            e->Release();
    }
}

UdfFound readUdf(Volume& vol)
{
    UdfFound found;
    Ref<IReadStream> c = Ref<IReadStream>::adopt(vol.face->GetContentStream());
    if (!c)
        return found;
    fs::CReadStream2BlockSource source(c.get(), 2048, nullptr);
    fs::udf::UdfVolumeReader reader;
    reader.OpenUdfVolume(&source, 0, source.GetBlockCount(), nullptr);
    found.description = reader.description;
    walkUdf(*reader.GetRoot(), "", found);
    return found;
}

// The identifiers in the primary tree's root extent, "." and ".." left out.
std::vector<std::string> primaryRootNames(const Bytes& image)
{
    std::vector<std::string> names;
    const std::uint8_t* pvd = sector(image, 16);
    const std::uint32_t root = le32(pvd + 158), size = le32(pvd + 166);
    if ((std::size_t(root) * 2048 + size) > image.size())
        return names;
    for (std::uint32_t at = 0; at < size;) {
        const std::uint8_t* r = sector(image, root) + at;
        if (r[0] == 0) {
            at = (at / 2048 + 1) * 2048;
            continue;
        }
        if (r[32] != 1 || r[33] > 1)
            names.push_back(field(r, 33, r[32]));
        at += r[0];
    }
    return names;
}

TEST(VolumeBuild, UdfVolumesCarryTheTreeBesideTheIsoTrees)
{
    using Names = std::vector<std::string>;
    const Names wholeTree{"FOLDER", "README.TXT;1"};
    struct Case {
        std::uint32_t flags;
        bool boot;
        std::vector<int> types;  // sectors 16 on: ISO descriptor types, -1 for the UDF sequence
        const wchar_t* description;
        Names primaryRoot;
    } cases[] = {
        {0x802, false, {1, 255, -1}, L"UDF 2.50 METADATA PARTITION", wholeTree},
        {0x99, false, {1, 2, 255, -1}, L"UDF 1.02 PHYSICAL PARTITION", wholeTree},
        {0x1001, false, {1, 255, -1}, L"UDF 2.60 METADATA PARTITION", wholeTree},
        {0x401, false, {1, 255, -1}, L"UDF 2.01 PHYSICAL PARTITION", wholeTree},
        // Joliet without a level is supplementary to a Level 1 tree of the whole volume.
        {0x808, false, {1, 2, 255, -1}, L"UDF 2.50 METADATA PARTITION", wholeTree},
        {0x808, true, {1, 0, 2, 255, -1}, L"UDF 2.50 METADATA PARTITION", wholeTree},
        {0x818, false, {1, 2, 255, -1}, L"UDF 2.50 METADATA PARTITION", wholeTree},
        // The README tree and its boot record; the set still ends in a terminator.
        {0x800, true, {1, 0, 255, -1}, L"UDF 2.50 METADATA PARTITION", {"README.TXT;1"}},
        {0x800, false, {-1}, L"UDF 2.50 METADATA PARTITION", {}},  // no ISO tree at all
    };
    for (const Case& c : cases) {
        Volume vol(c.flags);
        vol.file(vol.root.get(), "README.TXT", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
        Ref<IDirectory> d = vol.folder(vol.root.get(), "Folder");
        vol.file(d.get(), "data.bin", Bytes(5000, 7));
        if (c.boot)
            vol.boot(Bytes(2048, 0));
        ASSERT_TRUE(vol.face->Build(0)) << std::hex << c.flags;
        const Bytes image = vol.image();
        std::size_t s = 16;
        for (int type : c.types) {
            if (type < 0) {
                EXPECT_EQ(field(sector(image, s), 1, 5), "BEA01") << std::hex << c.flags;
                EXPECT_EQ(field(sector(image, s + 1), 1, 5), c.flags & 0x180 ? "NSR02" : "NSR03");
                EXPECT_EQ(field(sector(image, s + 2), 1, 5), "TEA01");
            } else {
                EXPECT_EQ(sector(image, s)[0], type) << std::hex << c.flags << " sector " << s;
            }
            ++s;
        }
        if (c.types.front() == 1) {
            EXPECT_EQ(primaryRootNames(image), c.primaryRoot) << std::hex << c.flags << " boot " << c.boot;
        }
        const UdfFound found = readUdf(vol);
        EXPECT_EQ(found.description, c.description);
        const std::map<std::string, std::uint64_t> expected{{"README.TXT", 6}, {"Folder/data.bin", 5000}};
        EXPECT_EQ(found.sizes, expected) << std::hex << c.flags;
        // The UDF sequence is where the volume says, for a later session to find.
        EXPECT_EQ(le32(sector(image, 256) + 20), std::uint32_t(vol.v->GetUDFSequenceLocation()));
    }
}

TEST(VolumeBuild, TheUdfPartitionOpensAboveTheAnchorAndHoldsEveryPlannedBlock)
{
    // Start 0 is what the data-disc image sets at the start of a blank disc, 257 a new
    // volume's own; the revisions from 2.00 on bring the partition start down to the alignment.
    struct Case {
        std::uint32_t flags;
        std::int32_t start;
        std::uint32_t alignment;
        std::uint32_t partition;
    } cases[] = {
        {0x81, 0, 32, 257},    {0x81, 257, 32, 257},  {0x101, 0, 32, 257},   {0x201, 0, 32, 288},
        {0x401, 257, 32, 288}, {0x401, 0, 16, 272},   {0x801, 0, 32, 288},   {0x801, 257, 32, 288},
        {0x1001, 0, 32, 288},  {0x1001, 300, 32, 320}, {0x800, 257, 32, 288},
    };
    for (const Case& c : cases) {
        Volume vol(c.flags);
        vol.file(vol.root.get(), "README.TXT", Bytes(6, 'r'));
        vol.file(vol.root.get(), "DATA.BIN", Bytes(5000, 7));
        vol.v->SetStartSector(c.start);
        vol.v->SetAlignment(c.alignment);
        ASSERT_TRUE(vol.face->Build(0)) << std::hex << c.flags;
        const Bytes image = vol.image();
        const auto sequence = std::size_t(vol.v->GetUDFSequenceLocation());
        const std::uint8_t* pd = nullptr;
        const std::uint8_t* lvd = nullptr;
        for (std::size_t b = sequence; b < sequence + 16; ++b) {
            const std::uint32_t tag = le32(sector(image, b)) & 0xFFFF;
            pd = tag == 5 ? sector(image, b) : pd;
            lvd = tag == 6 ? sector(image, b) : lvd;
        }
        ASSERT_TRUE(pd && lvd) << std::hex << c.flags;
        const std::uint32_t start = le32(pd + 188);
        EXPECT_EQ(start, c.partition) << std::hex << c.flags << " from " << std::dec << c.start;
        EXPECT_EQ(le32(sector(image, 256)) & 0xFFFF, 2u) << "the anchor";
        EXPECT_LE(sequence + 16, start);
        EXPECT_LE(le32(lvd + 436) + le32(lvd + 432) / 2048, start) << "the integrity sequence";
        if (c.flags & 0x1800) {
            // The metadata file entry sits at the planned start, inside the partition.
            const std::uint8_t* entry = sector(image, start + le32(lvd + 486));
            EXPECT_EQ(le32(entry) & 0xFFFF, 266u);
            EXPECT_EQ(entry[27], 250);
        }
        const UdfFound found = readUdf(vol);
        const std::map<std::string, std::uint64_t> expected{{"README.TXT", 6}, {"DATA.BIN", 5000}};
        EXPECT_EQ(found.sizes, expected) << std::hex << c.flags;
    }
}

TEST(VolumeBuild, AUdfFileOf3GiBTakesFourExtents)
{
    Volume vol(0x802);
    Ref<IReadStream> zeros = Ref<IReadStream>::adopt(fstest::manager()->CreateNullStream(3ull << 30, nullptr));
    Ref<IFile>::adopt(vol.root->AddFile(fstest::str("BIG.BIN").get(), zeros.get()));
    ASSERT_TRUE(vol.face->Build(0));
    const UdfFound found = readUdf(vol);
    const std::vector<std::uint64_t> expected{1073739776, 1073739776, 1073739776, 6144};
    EXPECT_EQ(found.extents.at("BIG.BIN"), expected);
    EXPECT_EQ(found.sizes.at("BIG.BIN"), 3ull << 30);
}

TEST(VolumeBuild, AContinuedUdfVolumeNamesItsDiscInformationFileAndSequence)
{
    Continued c(0x419);
    ASSERT_TRUE(c.vol.face->Build(0));
    const Bytes image = c.vol.image();
    const std::int64_t sequence = c.vol.v->GetUDFSequenceLocation();
    ASSERT_GT(sequence, 0);
    // The maker tag is the UDF primary descriptor's implementation use.
    char tag[64];
    ASSERT_TRUE(FormatDifLocation(tag, sizeof tag, std::uint64_t(c.vol.v->GetDiscInfoLocation())));
    const std::uint8_t* pvd = sector(image, std::size_t(sequence));
    EXPECT_EQ(le32(pvd) & 0xFFFF, 1u);
    EXPECT_EQ(field(pvd, 420, std::strlen(tag)), tag);
    Ref<IReadStream> file = Ref<IReadStream>::adopt(fstest::manager()->CreateSectionedReadStream(
        Ref<IReadStream>::adopt(c.vol.face->GetContentStream()).get(),
        std::uint64_t(c.vol.v->GetDiscInfoLocation()) * 2048, 2048, nullptr));
    std::vector<DiscInfoSession> sessions;
    ASSERT_TRUE(ReadDiscInfoFile(sessions, file.get()));
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[1].udfSequenceLocation, sequence);
    const UdfFound found = readUdf(c.vol);
    EXPECT_EQ(found.sizes, (std::map<std::string, std::uint64_t>{{"README.TXT", 6}}));
}

TEST(VolumeBuild, UdfNamesTooLongForAnIdentifierAreShortenedOncePerDirectory)
{
    Volume vol(0x401);
    // 260 characters are 261 bytes even at 8 bits; the two differ only in case, so their
    // hashed short names would be the same.
    const std::string upper(256, 'N'), lower(256, 'n');
    vol.file(vol.root.get(), (upper + ".TXT").c_str(), Bytes(1, 'a'));
    vol.file(vol.root.get(), (lower + ".txt").c_str(), Bytes(2, 'b'));
    vol.file(vol.root.get(), "short.txt", Bytes(3, 'c'));
    ASSERT_TRUE(vol.face->Build(0));
    auto narrow = [](const std::wstring& w) { return std::string(w.begin(), w.end()); };
    const std::wstring wideUpper(upper.begin(), upper.end()), wideLower(lower.begin(), lower.end());
    const std::wstring first = shortnames::UdfShortName((wideUpper + L".TXT").c_str(), 260, 8, 0);
    std::wstring second = shortnames::UdfShortName((wideLower + L".txt").c_str(), 260, 8, 0);
    ASSERT_EQ(first.size(), second.size());
    if (second == first)
        second = shortnames::UdfShortName((wideLower + L".txt").c_str(), 260, 8, 1);
    ASSERT_NE(first, second);
    const UdfFound found = readUdf(vol);
    const std::map<std::string, std::uint64_t> expected{{narrow(first), 1}, {narrow(second), 2}, {"short.txt", 3}};
    EXPECT_EQ(found.sizes, expected);
}

// A UDF identifier takes 16 bits a unit, except a name that 16 bits cannot hold whole in a
// FID (128 units or more) made only of units up to U+00FF: that one takes 8 bits and stays
// whole up to 254 characters. Characters beyond the BMP stay whole in UDF and are one '_'
// each in Joliet.
TEST(VolumeBuild, UdfIdentifiersTakeEightBitsOnlyForLongLatinNames)
{
    const std::wstring grin = L"\xD83D\xDE00";
    auto latin = [](std::size_t n, const wchar_t* extension) {
        const std::wstring pattern = L"d\u00E9j\u00E0 vu \u00C7a \u00FF ";
        std::wstring out;
        while (out.size() + std::wcslen(extension) < n)
            out += pattern[out.size() % pattern.size()];
        return out + extension;
    };
    struct Case {
        std::wstring name;
        bool folder;
        int width;   // of the recorded identifier
        bool whole;  // recorded as given, else as its hashed short name
    } cases[] = {
        {std::wstring(123, L'a') + L".txt", false, 16, true},  // 255 bytes at 16 bits
        {latin(128, L".txt"), false, 8, true},
        {latin(200, L""), true, 8, true},
        {latin(254, L".txt"), false, 8, true},
        {latin(255, L".txt"), false, 8, false},
        {std::wstring(129, L'a') + L"\u03A9.txt", false, 16, false},  // an omega: no 8-bit form
        {L"smile " + grin + L".txt", false, 16, true},
        {L"readme.txt", false, 16, true},
    };
    Volume vol(0x419);
    for (const Case& k : cases) {
        Ref<IString> name = fstest::wstr(k.name);
        if (k.folder) {
            ASSERT_TRUE(Ref<IDirectory>::adopt(vol.root->AddDirectory(name.get())));
        } else {
            Ref<IReadStream> data = Ref<IReadStream>::adopt(vol.bytes(Bytes(k.name.size(), 'x')));
            ASSERT_TRUE(Ref<IFile>::adopt(vol.root->AddFile(name.get(), data.get())));
        }
    }
    ASSERT_TRUE(vol.face->Build(0));
    const Bytes image = vol.image();

    Ref<IReadStream> c = Ref<IReadStream>::adopt(vol.face->GetContentStream());
    fs::CReadStream2BlockSource source(c.get(), 2048, nullptr);
    fs::udf::UdfVolumeReader reader;
    reader.OpenUdfVolume(&source, 0, source.GetBlockCount(), nullptr);
    std::set<std::wstring> listed;
    for (fs::udf::CNodeIterator& root = *reader.GetRoot(); root.HasCurrent(); root.MoveNext())
        listed.insert(root.GetName());

    for (const Case& k : cases) {
        const std::wstring recorded =
            k.whole ? k.name : shortnames::UdfShortName(k.name.c_str(), k.name.size(), k.width, 0);
        SCOPED_TRACE(k.name.size());
        EXPECT_EQ(listed.count(recorded), 1u);
        // The FID holds the identifier in its width, L_FI (19 bytes before it) its size.
        Bytes identifier{std::uint8_t(k.width)};
        for (wchar_t unit : recorded) {
            if (k.width == 16)
                identifier.push_back(std::uint8_t(std::uint16_t(unit) >> 8));
            identifier.push_back(std::uint8_t(unit));
        }
        ASSERT_LE(identifier.size(), 255u);
        auto at = std::search(image.begin(), image.end(), identifier.begin(), identifier.end());
        ASSERT_NE(at, image.end()) << "no identifier of width " << k.width;
        ASSERT_GE(at - image.begin(), 19);
        EXPECT_EQ(*(at - 19), identifier.size());
    }
    const std::wstring joliet = L"smile _.txt;1";
    Bytes jolietBytes;
    for (wchar_t unit : joliet)
        jolietBytes.insert(jolietBytes.end(), {std::uint8_t(0), std::uint8_t(unit)});
    EXPECT_NE(std::search(image.begin(), image.end(), jolietBytes.begin(), jolietBytes.end()), image.end());
}

TEST(VolumeBuild, TheTakenBuildResultKeepsTheUdfBlocksItsStreamReads)
{
    std::unique_ptr<CISOVolume::BuildResult> result;
    {
        Volume vol(0x802);
        vol.file(vol.root.get(), "README.TXT", Bytes(6, 'x'));
        ASSERT_TRUE(vol.face->Build(0));
        void* out = nullptr;
        ASSERT_TRUE(vol.v->TakeBuildResult(&out));
        result.reset(static_cast<CISOVolume::BuildResult*>(out));
        ASSERT_TRUE(result && result->content && result->udfRoot);
    }
    // The volume is gone; the stream still reads the UDF structures.
    fs::CReadStream2BlockSource source(result->content.get(), 2048, nullptr);
    fs::udf::UdfVolumeReader reader;
    reader.OpenUdfVolume(&source, 0, source.GetBlockCount(), nullptr);
    EXPECT_EQ(reader.description, L"UDF 2.50 METADATA PARTITION");
    UdfFound found;
    walkUdf(*reader.GetRoot(), "", found);
    EXPECT_EQ(found.sizes, (std::map<std::string, std::uint64_t>{{"README.TXT", 6}}));
}

TEST(VolumeBuild, ATakenBuildResultReadsItsOwnSectorsOnceTheVolumeIsGone)
{
    struct Case {
        std::uint32_t flags;
        bool boot;
    } cases[] = {{0x19, true}, {0x802, false}, {0x21, false}};
    for (const Case& c : cases) {
        Bytes before;
        std::unique_ptr<CISOVolume::BuildResult> result;
        {
            Volume vol(c.flags);
            // The bytes of the file and of the boot image stay with their streams, not with the
            // fixture, which frees what it keeps with the volume.
            Ref<IReadStream> data = Ref<IReadStream>::adopt(fstest::manager()->CreateNullStream(6, nullptr));
            Ref<IFile>::adopt(vol.root->AddFile(fstest::str("README.TXT").get(), data.get()));
            if (c.boot) {
                vol.boot(Bytes(2048, 0));
                Ref<IReadStream> image = Ref<IReadStream>::adopt(fstest::manager()->CreateNullStream(2048, nullptr));
                ASSERT_TRUE(static_cast<IXAVolume*>(vol.v)->SetBootImageStream(image.get()));
            }
            ASSERT_TRUE(vol.face->Build(0)) << std::hex << c.flags;
            before = vol.image();
            void* out = nullptr;
            ASSERT_TRUE(vol.v->TakeBuildResult(&out));
            result.reset(static_cast<CISOVolume::BuildResult*>(out));
            ASSERT_TRUE(result && result->content);
        }
        // What the volume's buffers were is handed out again and overwritten.
        std::vector<std::unique_ptr<std::uint8_t[]>> reused;
        for (std::size_t size : {sizeof(CISOVolume), std::size_t(2048), std::size_t(8192)})
            for (int i = 0; i < 64; ++i) {
                reused.emplace_back(new std::uint8_t[size]);
                std::memset(reused.back().get(), 0xEE, size);
            }
        Bytes after(before.size());
        ASSERT_TRUE(result->content->Rewind());
        ASSERT_TRUE(result->content->ReadExact(after.data(), std::uint32_t(after.size())));
        const std::size_t pvd = (c.flags & 0x20) ? 16 * 2336 + 8 : 16 * 2048;
        EXPECT_EQ(field(after.data(), pvd + 1, 5), "CD001") << std::hex << c.flags;
        const auto differs = std::mismatch(before.begin(), before.end(), after.begin());
        EXPECT_TRUE(differs.first == before.end())
            << std::hex << c.flags << ": first differs at byte " << std::dec << (differs.first - before.begin());
    }
}

TEST(VolumeBuild, CdRomXaWithUdfIsRefused)
{
    // UDF's 2,048-byte blocks cannot be laid out over the 2,336-byte XA sectors.
    for (std::uint32_t flags : {0xA1u, 0x821u, 0x1020u}) {
        Volume vol(flags);
        vol.file(vol.root.get(), "README.TXT", Bytes(6, 'x'));
        ORBX_SetLastError(0, nullptr);
        EXPECT_FALSE(vol.face->Build(0)) << std::hex << flags;
        EXPECT_EQ(vol.status->count(-112), 1) << std::hex << flags;
        EXPECT_EQ(ORBX_GetLastError(), -112) << std::hex << flags;
        EXPECT_FALSE(vol.v->IsBuilt());
        EXPECT_FALSE(vol.face->IsLocked());
        EXPECT_EQ(Ref<IReadStream>::adopt(vol.face->GetContentStream()).get(), nullptr);
    }
}

TEST(VolumeBuild, AUdfWriterFailureFailsTheBuild)
{
    // The anchor's sector is taken before the UDF layout is planned.
    Volume vol(0x401);
    vol.file(vol.root.get(), "README.TXT", Bytes(6, 'x'));
    vol.v->AddExtent(256, 1);
    EXPECT_FALSE(vol.face->Build(0));
    EXPECT_FALSE(vol.face->IsLocked());
    EXPECT_FALSE(vol.v->IsBuilt());
    // Without the extent the same volume builds.
    Volume again(0x401);
    again.file(again.root.get(), "README.TXT", Bytes(6, 'x'));
    EXPECT_TRUE(again.face->Build(0));
}

// The images the Linux half judges: ORBX_VOLUME_BUILD_OUT names the folder.
TEST(VolumeBuildPair, WritesImagesForTheFileSystemTools)
{
    const char* out = std::getenv("ORBX_VOLUME_BUILD_OUT");
    ASSERT_NE(out, nullptr);
    auto write = [&](Volume& vol, const char* name, bool xaToPlain = false) {
        Ref<IReadStream> c = Ref<IReadStream>::adopt(vol.face->GetContentStream());
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->Rewind());
        const std::string path = std::string(out) + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::vector<std::uint8_t> buffer(xaToPlain ? 2336 : 1 << 20);
        std::uint64_t left = c->GetSize();
        while (left) {
            const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(left, buffer.size()));
            ASSERT_TRUE(c->ReadExact(buffer.data(), n));
            // A run of zero blocks is skipped over, so the file stays sparse.
            bool zero = !xaToPlain;
            for (std::uint32_t i = 0; zero && i < n; ++i)
                zero = buffer[i] == 0;
            if (xaToPlain)
                ASSERT_EQ(std::fwrite(buffer.data() + 8, 1, 2048, f), 2048u);
            else if (zero && left > n)
                std::fseek(f, long(n), SEEK_CUR);
            else
                ASSERT_EQ(std::fwrite(buffer.data(), 1, n, f), n);
            left -= n;
        }
        std::fclose(f);
    };
    {
        Volume vol(0x19);
        vol.file(vol.root.get(), "README.TXT", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
        ASSERT_TRUE(vol.face->Build(0));
        write(vol, "small.iso");
    }
    {
        Volume vol(0x19);
        vol.file(vol.root.get(), "README.TXT", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
        vol.boot(Bytes(2048, 0));
        ASSERT_TRUE(vol.face->Build(0));
        write(vol, "boot.iso");
        ASSERT_FALSE(vol.status->messages.empty());
        EXPECT_EQ(vol.status->messages.back(), (std::pair<std::int32_t, std::int32_t>{79, 1}));
    }
    {
        Volume vol(0x21);
        vol.file(vol.root.get(), "A.TXT", Bytes(3000, 'a'));
        ASSERT_TRUE(vol.face->Build(0));
        write(vol, "xa.iso", true);
    }
    {
        // A tree of a few hundred files in nested folders, long and lower-case names; the
        // content of each is its path, so a mix-up shows.
        Volume vol(0x19, "TREE");
        std::FILE* list = std::fopen((std::string(out) + "/tree.txt").c_str(), "wb");
        ASSERT_NE(list, nullptr);
        for (int a = 0; a < 6; ++a) {
            char name[64];
            std::snprintf(name, sizeof name, "Folder number %d with a long name", a);
            Ref<IDirectory> d = vol.folder(vol.root.get(), name);
            for (int b = 0; b < 3; ++b) {
                char sub[64];
                std::snprintf(sub, sizeof sub, "sub%d", b);
                Ref<IDirectory> e = vol.folder(d.get(), sub);
                for (int f = 0; f < 20; ++f) {
                    char file[96];
                    std::snprintf(file, sizeof file, "a rather long file name number %02d.txt", f);
                    const std::string path = std::string(name) + "/" + sub + "/" + file;
                    Bytes content(path.begin(), path.end());
                    content.resize(content.size() + std::size_t(f * 517), std::uint8_t(f));
                    vol.file(e.get(), file, content);
                    std::fprintf(list, "%s\n", path.c_str());
                }
            }
        }
        std::fclose(list);
        ASSERT_TRUE(vol.face->Build(0));
        write(vol, "tree.iso");
    }
    {
        Continued c;
        ASSERT_TRUE(c.vol.face->Build(0));
        write(c.vol, "continued.iso");
        std::FILE* f = std::fopen((std::string(out) + "/continued.txt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "%llX\n", static_cast<unsigned long long>(c.vol.v->GetDiscInfoLocation()));
        std::fclose(f);
    }
    // UDF beside ISO 9660 at 2.50 (Level 2) and at 1.02 (Level 1 and Joliet): a small tree of
    // nested folders, long and lower-case names, its paths listed for the Linux half.
    auto udfTree = [&](Volume& vol, const char* list) {
        std::FILE* f = std::fopen((std::string(out) + "/" + list).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        for (int a = 0; a < 3; ++a) {
            char name[64];
            std::snprintf(name, sizeof name, "Folder number %d with a long name", a);
            Ref<IDirectory> d = vol.folder(vol.root.get(), name);
            Ref<IDirectory> e = vol.folder(d.get(), "sub");
            for (int k = 0; k < 8; ++k) {
                char file[96];
                std::snprintf(file, sizeof file, "a rather long file name number %02d.txt", k);
                const std::string path = std::string(name) + "/sub/" + file;
                Bytes content(path.begin(), path.end());
                content.resize(content.size() + std::size_t(k * 2100), std::uint8_t(k));
                vol.file(e.get(), file, content);
                std::fprintf(f, "%s\n", path.c_str());
            }
        }
        std::fclose(f);
    };
    {
        Volume vol(0x802);
        udfTree(vol, "udf250.txt");
        ASSERT_TRUE(vol.face->Build(0));
        write(vol, "udf250.iso");
    }
    {
        Volume vol(0x99);
        udfTree(vol, "udf102.txt");
        ASSERT_TRUE(vol.face->Build(0));
        write(vol, "udf102.iso");
    }
    {
        // UDF only, bootable: the ISO side holds the README tree and the boot record.
        Volume vol(0x800);
        vol.file(vol.root.get(), "DATA.BIN", Bytes(10000, 3));
        vol.boot(Bytes(2048, 0));
        ASSERT_TRUE(vol.face->Build(0));
        write(vol, "udfboot.iso");
    }
    {
        // Joliet and UDF 2.50 without an ISO level, as the file-system names "Joliet" and
        // "UDF 2.50" ask: the Level 1 tree of the same files stands over the primary descriptor.
        Volume vol(0x808);
        udfTree(vol, "jolietudf.txt");
        ASSERT_TRUE(vol.face->Build(0));
        write(vol, "jolietudf.iso");
    }
    {
        // Hard-disk emulation: the boot image is a master boot record with one FAT32 partition.
        Volume vol(0x19);
        vol.file(vol.root.get(), "README.TXT", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
        vol.boot(hardDiskImage(0x0C), "bootimage.raw:x86;harddisk;1;0;");
        ORBX_SetLastError(0, nullptr);
        ASSERT_TRUE(vol.face->Build(0));
        EXPECT_EQ(ORBX_GetLastError(), 0);
        write(vol, "harddisk.iso");
    }
    {
        Volume vol(0x1A);
        Ref<IReadStream> zeros = Ref<IReadStream>::adopt(fstest::manager()->CreateNullStream(4294967297ull, nullptr));
        Ref<IFile>::adopt(vol.root->AddFile(fstest::str("BIG.BIN").get(), zeros.get()));
        ASSERT_TRUE(vol.face->Build(0));
        write(vol, "big.iso");
    }
}

// Long Latin names and names with characters beyond the BMP, for the Linux half to list from
// Joliet and UDF: ORBX_VOLUME_NAMES_OUT names the folder. names-udf.txt holds the paths UDF
// must list, names-joliet.txt those Joliet must list (without ";1"), both in UTF-8.
TEST(VolumeNamesPair, WritesLongAndSupplementaryNames)
{
    const char* out = std::getenv("ORBX_VOLUME_NAMES_OUT");
    ASSERT_NE(out, nullptr);
    const std::wstring grin = L"\xD83D\xDE00", disc = L"\xD83D\xDCBF", folderSign = L"\xD83D\xDCC1";
    auto latin = [](const std::wstring& pattern, std::size_t n, const std::wstring& extension) {
        std::wstring name;
        while (name.size() + extension.size() < n)
            name += pattern[name.size() % pattern.size()];
        return name + extension;
    };
    const std::wstring latin200 = latin(L"\u00C7a d\u00E9j\u00E0 vu \u00E0 M\u00E1laga, ", 200, L".txt");
    const std::wstring latin254 = latin(L"\u00DCber Gr\u00F6\u00DFe und \u00D6l ", 254, L".txt");
    const std::wstring latinFolder = latin(L"Dossier num\u00E9ro ", 130, L"");
    struct Entry {
        std::wstring folder, name;         // as given, and as UDF lists them
        std::wstring jolietFolder, joliet;  // as Joliet lists them
    } entries[] = {
        {L"", latin200, L"", latin200.substr(0, 60) + L".txt"},
        {L"", latin254, L"", latin254.substr(0, 60) + L".txt"},
        {L"", L"smile " + grin + L" and " + disc + L".txt", L"", L"smile _ and _.txt"},
        {L"photos " + folderSign, L"inside " + grin + L".txt", L"photos _", L"inside _.txt"},
        {L"photos " + folderSign, L"plain.txt", L"photos _", L"plain.txt"},
        {latinFolder, L"a.txt", latinFolder.substr(0, 64), L"a.txt"},
    };
    // Each cut lands on a character that Joliet keeps as it is.
    for (const Entry& e : entries)
        ASSERT_TRUE(e.joliet.back() != L' ' && (e.jolietFolder.empty() || e.jolietFolder.back() != L' '));

    Volume vol(0x99, "NAMES");
    std::map<std::wstring, Ref<IDirectory>> folders;
    for (const Entry& e : entries) {
        IDirectory* parent = vol.root.get();
        if (!e.folder.empty()) {
            Ref<IDirectory>& d = folders[e.folder];
            if (!d)
                d = Ref<IDirectory>::adopt(vol.root->AddDirectory(fstest::wstr(e.folder).get()));
            ASSERT_TRUE(d);
            parent = d.get();
        }
        Ref<IReadStream> data = Ref<IReadStream>::adopt(vol.bytes(Bytes(e.name.size(), 'n')));
        ASSERT_TRUE(Ref<IFile>::adopt(parent->AddFile(fstest::wstr(e.name).get(), data.get())));
    }
    ASSERT_TRUE(vol.face->Build(0));
    const Bytes image = vol.image();
    ASSERT_FALSE(image.empty());

    auto utf8 = [](const std::wstring& w) {
        std::string s;
        for (std::size_t k = 0; k < w.size(); ++k) {
            std::uint32_t c = std::uint16_t(w[k]);
            if (c >= 0xD800 && c <= 0xDBFF && k + 1 < w.size())
                c = 0x10000 + ((c - 0xD800) << 10) + (std::uint16_t(w[++k]) - 0xDC00);
            if (c < 0x80) {
                s += char(c);
            } else if (c < 0x800) {
                s += char(0xC0 | c >> 6);
                s += char(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                s += char(0xE0 | c >> 12);
                s += char(0x80 | (c >> 6 & 0x3F));
                s += char(0x80 | (c & 0x3F));
            } else {
                s += char(0xF0 | c >> 18);
                s += char(0x80 | (c >> 12 & 0x3F));
                s += char(0x80 | (c >> 6 & 0x3F));
                s += char(0x80 | (c & 0x3F));
            }
        }
        return s;
    };
    auto put = [&](const char* file, const std::string& text) {
        std::FILE* f = std::fopen((std::string(out) + "/" + file).c_str(), "wb");
        ASSERT_NE(f, nullptr) << file;
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
        std::fclose(f);
    };
    std::string udfList, jolietList;
    for (const Entry& e : entries) {
        udfList += utf8(e.folder.empty() ? e.name : e.folder + L"/" + e.name) + "\n";
        jolietList += utf8(e.jolietFolder.empty() ? e.joliet : e.jolietFolder + L"/" + e.joliet) + "\n";
    }
    put("names-udf.txt", udfList);
    put("names-joliet.txt", jolietList);
    put("names.iso", std::string(image.begin(), image.end()));
}
