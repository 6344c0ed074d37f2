// Directories of an existing disc imported into an attached volume's tree: the records'
// names, sizes and extents, locked nodes on their old extents, and their data.
#include "FsTestSupport.h"

#include "orbx/IEnum.h"
#include "fs/CISODirectory.h"
#include "fs/CISOFile.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace orbx;

namespace {

std::string jolietIso() { return std::string(ORBX_TESTDATA_DIR) + "/libcdio/joliet.iso"; }

// Opens an image as a volume for the length of one test. bytes stays available so that a test can
// compare imported data with the disc itself. root stays null when the volume can't be attached,
// which is why tests assert it before importing anything.
struct Attached {
    std::vector<std::uint8_t> bytes;
    Ref<IReadStream> stream;
    Ref<IVolume> face;
    CISOVolume* v = nullptr;
    Ref<IDirectory> root;

    Attached(std::vector<std::uint8_t> image, std::uint32_t flags) : bytes(std::move(image))
    {
        stream = fstest::memoryStream(bytes);
        Ref<CISOFilesystem> fs = Ref<CISOFilesystem>::adopt(new CISOFilesystem(fstest::manager(), flags));
        face = Ref<IVolume>::adopt(fs->AttachVolume(stream.get(), nullptr));
        if (!face)
            return;
        void* p = nullptr;
        face->QueryInterface(kCISOVolumeIdentity, &p);
        v = static_cast<CISOVolume*>(p);
        // The reference from QueryInterface is given back at once, so v is a borrowed pointer that
        // is good only while face holds the volume.
        v->Release();
        root = Ref<IDirectory>::adopt(face->GetRootDirectory());
    }
};

// One imported node as importTree saw it. The extent comes from the raw directory record and the
// size from the node, so the two are independent readings. node is not counted: the tree keeps it
// alive, and it must not be used once its parent has been imported again or purged.
struct Entry {
    std::string path;
    bool directory;
    std::uint32_t extent;
    std::uint64_t size;
    CISONode* node;
};

// Imports every directory below d (flags as ImportChildren takes them) and lists it.
void importTree(IDirectory* d, const std::string& path, std::uint32_t flags, std::vector<Entry>& out)
{
    // A failed assertion returns from this call only, and a caller further up carries on with a
    // shorter list. The tests therefore check the list itself afterwards.
    ASSERT_TRUE(d->ImportChildren(flags)) << path;
    Ref<IEnum> e = Ref<IEnum>::adopt(d->EnumChildren(3));
    while (e->HasMore()) {
        Ref<INode> n = Ref<INode>::adopt(static_cast<INode*>(e->Next(iid::Node)));
        CISONode* node = NodeOf(n.get());
        const IsoRecord* r = node->GetImportedRecord();
        ASSERT_NE(r, nullptr);
        // The extent is stored low byte first at offsets 2 to 5: 22 00 00 00 in hex gives 34. The
        // last byte is widened before its shift because a value of 0x80 or more would otherwise
        // reach the sign bit of an int.
        const std::uint32_t extent = (*r)[2] | (*r)[3] << 8 | (*r)[4] << 16 | std::uint32_t((*r)[5]) << 24;
        const std::string p = path + "/" + fstest::take(n->GetName());
        Ref<IDirectory> sub;
        // The query both answers whether the node is a directory and supplies the interface for
        // the recursion.
        const bool isDirectory = n->QueryInterface(iid::Directory, sub.out());
        // Adding the entry before descending puts a directory directly ahead of its own children,
        // the order that the tests' tables and their indexes into the list rely on.
        out.push_back({p, isDirectory, extent, n->GetSize(), node});
        if (isDirectory)
            importTree(sub.get(), p, flags, out);
    }
}

std::vector<std::uint8_t> readAll(IReadStream* s)
{
    // A failed read and an empty stream both give an empty vector, so callers compare the size
    // with the one they expect.
    std::vector<std::uint8_t> out(std::size_t(s->GetSize()));
    if (!out.empty() && !s->ReadExact(out.data(), std::uint32_t(out.size())))
        out.clear();
    return out;
}

} // namespace

TEST(IsoImport, TheTreeOfAnExistingDisc)
{
    Attached iso(fstest::readFile(jolietIso()), 0x01);
    ASSERT_TRUE(iso.root);
    std::vector<Entry> tree;
    importTree(iso.root.get(), "", 3, tree);
    // As isoinfo -l lists joliet.iso.
    const struct {
        const char* path;
        bool directory;
        std::uint32_t extent;
        std::uint64_t size;
    } want[] = {
        {"/LIBCDIO", true, 29, 0},
        {"/LIBCDIO/COPYING.", false, 34, 17992},
        {"/LIBCDIO/README.", false, 43, 2156},
        {"/LIBCDIO/README.LIBCDIO", false, 45, 2849},
        {"/LIBCDIO/TEST", true, 30, 0},
        {"/LIBCDIO/TEST/ISOFS_M1.CUE", false, 47, 74},
    };
    // Stopping here on a mismatch keeps the loop from indexing past the end of want.
    ASSERT_EQ(tree.size(), std::size(want));
    for (std::size_t i = 0; i < tree.size(); ++i) {
        EXPECT_EQ(tree[i].path, want[i].path);
        EXPECT_EQ(tree[i].directory, want[i].directory) << want[i].path;
        EXPECT_EQ(tree[i].extent, want[i].extent) << want[i].path;
        EXPECT_EQ(tree[i].size, want[i].size) << want[i].path;
        EXPECT_TRUE(tree[i].node->IsLocked()) << want[i].path;
        if (!want[i].directory) {
            CISOFile* f = FileOf(tree[i].node);
            // A file must stay where the disc already has it: its preset sector is the record's
            // extent, and it is marked as fixed.
            EXPECT_EQ(f->GetPresetSector(), std::int32_t(want[i].extent)) << want[i].path;
            EXPECT_TRUE(f->IsPresetSectorFixed()) << want[i].path;
        }
    }
    EXPECT_EQ(iso.v->fileCount, 4);
    EXPECT_EQ(iso.v->directoryCount, 2);
    // The count is in whole sectors, not in bytes of content. 17992, 2156, 2849 and 74 bytes take
    // 9, 2, 2 and 1 sectors, so the total is 14 * 2048 = 28672 although the sizes add up to 23071.
    EXPECT_EQ(iso.v->fileBytes, (9 + 2 + 2 + 1) * 2048);

    // The file's data is its extent of the disc.
    CISOFile* cue = FileOf(tree.back().node);
    Ref<IReadStream> data = Ref<IReadStream>::adopt(cue->GetDataStream());
    const std::vector<std::uint8_t> bytes = readAll(data.get());
    ASSERT_EQ(bytes.size(), 74u);
    EXPECT_EQ(0, std::memcmp(bytes.data(), iso.bytes.data() + 47 * 2048, 74));

    // Imported nodes are locked: no removal, no new dates; the volume makes no files.
    Ref<IDirectory> libcdio;
    ASSERT_TRUE(tree.front().node->QueryInterface(iid::Directory, libcdio.out()));
    Ref<IFile> file;
    ASSERT_TRUE(tree[1].node->QueryInterface(iid::File, file.out()));
    EXPECT_FALSE(libcdio->RemoveChild(file.get()));
    const ZonedTime t{0, 5};
    EXPECT_FALSE(file->SetTime(0, &t));
    IXAVolume* volume = static_cast<IXAVolume*>(iso.v);
    EXPECT_EQ(volume->CreateFile(fstest::str("X").get(), -1, data.get()), nullptr);
    EXPECT_EQ(volume->CreateXAFile(fstest::str("X").get(), -1, data.get(), 0x100, 0), nullptr);

    // A second import replaces the children and their counts.
    ASSERT_TRUE(libcdio->ImportChildren(3));
    // An import covers one level only. LIBCDIO's three files are counted again, but the new TEST
    // is empty until it is imported itself, so ISOFS_M1.CUE drops out. LIBCDIO and the new TEST
    // still make two directories.
    EXPECT_EQ(iso.v->fileCount, 3) << "the old TEST subtree left with its file";
    EXPECT_EQ(iso.v->directoryCount, 2);
    // PurgeChildren lets an imported directory's children go.
    libcdio->PurgeChildren();
    EXPECT_FALSE(Ref<IEnum>::adopt(libcdio->EnumChildren(3))->HasMore());
}

// Bit 1 of the import flags selects directories and bit 2 files. The names are compared in order,
// so the cases also fix the sequence in which children are enumerated.
TEST(IsoImport, FlagsSelectFilesOrDirectories)
{
    struct Case {
        std::uint32_t flags;
        std::vector<std::string> names;
    } cases[] = {
        {1, {"TEST"}},
        {2, {"COPYING.", "README.", "README.LIBCDIO"}},
        {3, {"COPYING.", "README.", "README.LIBCDIO", "TEST"}},
    };
    for (const Case& c : cases) {
        // Each case attaches the disc afresh, so children from the previous case can't satisfy the
        // comparison.
        Attached iso(fstest::readFile(jolietIso()), 0x01);
        // Importing the root's directories is enough to reach LIBCDIO, and its own children remain
        // to be imported with the flags of the case.
        ASSERT_TRUE(iso.root->ImportChildren(1));
        Ref<IEnum> top = Ref<IEnum>::adopt(iso.root->EnumChildren(1));
        Ref<IDirectory> libcdio = Ref<IDirectory>::adopt(static_cast<IDirectory*>(top->Next(iid::Directory)));
        ASSERT_TRUE(libcdio);
        ASSERT_TRUE(libcdio->ImportChildren(c.flags));
        std::vector<std::string> names;
        Ref<IEnum> e = Ref<IEnum>::adopt(libcdio->EnumChildren(3));
        while (e->HasMore())
            names.push_back(fstest::take(Ref<INode>::adopt(static_cast<INode*>(e->Next(iid::Node)))->GetName()));
        EXPECT_EQ(names, c.names) << c.flags;
    }
    // With Joliet the root is the Joliet one, and its records give the Joliet names.
    Attached joliet(fstest::readFile(jolietIso()), 0x19);
    ASSERT_TRUE(joliet.root->ImportChildren(3));
    Ref<IEnum> e = Ref<IEnum>::adopt(joliet.root->EnumChildren(3));
    Ref<INode> top = Ref<INode>::adopt(static_cast<INode*>(e->Next(iid::Node)));
    ASSERT_TRUE(top);
    // The lower-case name shows which tree was read: the same directory is LIBCDIO when the volume
    // is attached with 0x01.
    EXPECT_EQ(fstest::take(top->GetName()), "libcdio");
    // FileOf gives null for a node that is a directory, so callers can use it to tell the two
    // kinds apart.
    EXPECT_EQ(FileOf(top.get()), nullptr);

    // A new directory has nothing to import.
    Ref<CISOFilesystem> fs = Ref<CISOFilesystem>::adopt(new CISOFilesystem(fstest::manager(), 0x01));
    // This volume is created rather than attached, so no record stands behind its root. The import
    // still reports success.
    Ref<IVolume> fresh = Ref<IVolume>::adopt(fs->CreateVolume(nullptr));
    EXPECT_TRUE(Ref<IDirectory>::adopt(fresh->GetRootDirectory())->ImportChildren(3));
}

TEST(IsoImport, AnInterleavedFileGetsZerosOnItsOldExtent)
{
    std::vector<std::uint8_t> image = fstest::readFile(jolietIso());
    // The directory at extent 29 fills bytes 59392 to 61439, so the image must be longer than 30
    // blocks before the code below may index into it.
    ASSERT_GT(image.size(), 30u * 2048);
    // README.;1 in LIBCDIO's records (extent 29) becomes an interleaved file.
    std::uint8_t* dir = image.data() + 29 * 2048;
    std::uint8_t* record = nullptr;
    // Each record's first byte is its length and so the step to the next one. 34 is the shortest
    // possible record, 33 fixed bytes and a one-byte identifier; stopping below that also ends the
    // walk at the zero padding, where a step of 0 would loop forever.
    for (std::size_t at = 0; at < 2048 && dir[at] >= 34; at += dir[at])
        if (dir[at + 32] == 9 && std::memcmp(dir + at + 33, "README.;1", 9) == 0)
            record = dir + at;
    ASSERT_NE(record, nullptr);
    // Bytes 26 and 27 are the file unit size and the interleave gap. The patch has to come before
    // the image is attached, since the import reads the records from there.
    record[26] = 1, record[27] = 1;

    Attached iso(std::move(image), 0x01);
    std::vector<Entry> tree;
    importTree(iso.root.get(), "", 3, tree);
    const Entry* readme = nullptr;
    for (const Entry& e : tree)
        if (e.path == "/LIBCDIO/README.")
            readme = &e;
    ASSERT_NE(readme, nullptr);
    CISOFile* f = FileOf(readme->node);
    // Size and position still come from the record as they would for a plain file; only the data
    // differs.
    EXPECT_EQ(f->GetSize(), 2156u);
    EXPECT_EQ(f->GetPresetSector(), 43);
    EXPECT_TRUE(f->IsPresetSectorFixed());
    Ref<IReadStream> data = Ref<IReadStream>::adopt(f->GetDataStream());
    ASSERT_TRUE(data);
    // The stream has the full length of the file, but all zeros instead of the disc's bytes at
    // extent 43.
    EXPECT_EQ(readAll(data.get()), std::vector<std::uint8_t>(2156, 0));
}

// The Wine half of a pair: every imported node as "path kind extent size data-file", and each
// file's data stream in the folder ORBX_FS_IMPORT_OUT names; isoinfo judges both.
TEST(IsoImportPair, WritesTheTreeAndEachFilesData)
{
    const char* out = std::getenv("ORBX_FS_IMPORT_OUT");
    // Without the variable the test fails rather than being skipped, so a run of this pair can't
    // pass without writing its output.
    ASSERT_NE(out, nullptr);
    Attached iso(fstest::readFile(jolietIso()), 0x01);
    ASSERT_TRUE(iso.root);
    std::vector<Entry> tree;
    importTree(iso.root.get(), "", 3, tree);
    ASSERT_FALSE(tree.empty());
    // Binary mode keeps each line end a single byte on Windows too, so the list reads the same on
    // both sides.
    std::ofstream list(std::string(out) + "/tree.txt", std::ios::binary);
    int n = 0;
    for (const Entry& e : tree) {
        // The dash holds the column for directories, so every line has five fields.
        std::string dataFile = "-";
        if (!e.directory) {
            // Only files advance the number: COPYING. becomes f0.bin, and ISOFS_M1.CUE, the fourth
            // file, f3.bin.
            dataFile = "f" + std::to_string(n++) + ".bin";
            Ref<IReadStream> data = Ref<IReadStream>::adopt(FileOf(e.node)->GetDataStream());
            const std::vector<std::uint8_t> bytes = readAll(data.get());
            // readAll returns nothing after a failed read, so this check also stops a file with
            // missing data from being written for comparison.
            ASSERT_EQ(bytes.size(), e.size) << e.path;
            std::ofstream f(std::string(out) + "/" + dataFile, std::ios::binary);
            f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        list << e.path << " " << (e.directory ? 'd' : 'f') << " " << e.extent << " " << (e.directory ? 0 : e.size)
             << " " << dataFile << "\n";
    }
}
