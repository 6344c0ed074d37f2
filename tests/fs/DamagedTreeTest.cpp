// Trees of a damaged image through orbx.dll's enumerator, in each of its file systems: a
// small genisoimage image (ISO 9660, Joliet and UDF) with one structure patched, the UDF
// descriptors' CRC and checksum made valid again. Entries without a name, folders that lead
// back to where they lie, data past the image's end and UDF extents longer than their file.
#include "EnumeratorSupport.h"
#include "DescriptorPatching.h"
#include "FsTestSupport.h"

#include "orbx/IFilesystemObjectExtents.h"
#include "fs/udf/DescriptorTag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace orbx;
using namespace fstest;

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kBlock = 2048;

// Both-endian 32-bit field of ECMA-119.
void setBoth32(std::uint8_t* p, std::uint32_t v)
{
    setLe32(p, v);
    for (int i = 0; i < 4; ++i)
        p[4 + i] = std::uint8_t(v >> (24 - 8 * i));
}

// The image's structures found by walking them, so that the tests name entries, not offsets.
struct Layout {
    explicit Layout(Bytes& bytes) : image(bytes) {}
    Bytes& image;

    std::uint8_t* block(std::uint64_t b) { return image.data() + b * kBlock; }
    // ECMA-119 8.4 and 8.5: the root record of the primary or the Joliet descriptor.
    std::uint32_t rootExtent(bool joliet)
    {
        for (std::uint64_t b = 16; b < 32; ++b) {
            const std::uint8_t* d = block(b);
            if ((!joliet && d[0] == 1) || (joliet && d[0] == 2 && d[88] == '%'))
                return le32(d + 156 + 2);
        }
        ADD_FAILURE() << "no volume descriptor";
        return 0;
    }
    // ECMA-119 9.1: the record of the directory at extent whose identifier is id.
    std::uint8_t* record(std::uint32_t extent, const std::string& id)
    {
        std::uint8_t* d = block(extent);
        for (std::size_t at = 0; at + 33 < kBlock && d[at] >= 34; at += d[at])
            if (d[at + 32] == id.size() && std::memcmp(d + at + 33, id.data(), id.size()) == 0)
                return d + at;
        ADD_FAILURE() << "no record " << id;
        return nullptr;
    }
    static std::string ucs2(const char* ascii)
    {
        std::string out;
        for (const char* c = ascii; *c; ++c)
            out += std::string{'\0', *c};
        return out;
    }
    // ECMA-167 4/14.4: the FID of the 8-bit name, in any directory.
    std::uint8_t* fid(const char* name)
    {
        const std::string id = std::string("\x08") + name;
        for (std::uint64_t b = 0; b < image.size() / kBlock; ++b) {
            std::uint8_t* d = block(b);
            for (std::size_t at = 0; at + 38 <= kBlock && fs::udf::GetTagIdentifier(d + at, 16) == 257;) {
                std::uint8_t* f = d + at;
                const std::size_t iu = f[36] | f[37] << 8;
                if (f[19] == id.size() && std::memcmp(f + 38 + iu, id.data(), id.size()) == 0)
                    return f;
                at += (38 + iu + f[19] + 3) / 4 * 4;
            }
        }
        ADD_FAILURE() << "no FID " << name;
        return nullptr;
    }
    // The partition's first block, from the first partition descriptor (ECMA-167 3/10.5).
    std::uint64_t partitionStart()
    {
        for (std::uint64_t b = 16; b < 300; ++b)
            if (fs::udf::GetTagIdentifier(block(b), 16) == 5)
                return le32(block(b) + 188);
        ADD_FAILURE() << "no partition descriptor";
        return 0;
    }
    // The file entry a FID's ICB names.
    std::uint8_t* entryOf(const std::uint8_t* fid) { return block(partitionStart() + le32(fid + 24)); }
    // The ICB block of the root directory, from the file set descriptor.
    std::uint32_t rootIcb()
    {
        for (std::uint64_t b = partitionStart(); b < image.size() / kBlock; ++b)
            if (fs::udf::GetTagIdentifier(block(b), 16) == 256)
                return le32(block(b) + 400 + 4);
        ADD_FAILURE() << "no file set descriptor";
        return 0;
    }
};

// The patched image as a file beside the fixture, for the enumerator to open.
std::string writeImage(const std::string& fixture, const char* tag, const Bytes& bytes)
{
    const std::string path = fixture + "." + tag + ".iso";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// The entry of the cursor with the name; false when Next does not come to it.
bool moveTo(IFilesystemCursor* cursor, const std::string& name)
{
    while (cursor && cursor->Next())
        if (takeUtf8(cursor->GetName()) == name)
            return true;
    return false;
}

#define REQUIRE_ENUM_FIXTURE(path)                                \
    if ((path).empty())                                           \
    GTEST_SKIP() << "fixture not made (genisoimage)"

const char* const kSystems[] = {"/iso9660", "/joliet", "/udf"};

// The library loaded and the image every test patches a copy of.
class DamagedTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(e.ready());
        fixture = enumFixture("enum.iso");
        REQUIRE_ENUM_FIXTURE(fixture);
        original = readFile(fixture);
    }

    EnumeratorDll e;
    std::string fixture;
    Bytes original;
};


// The identifier of a name: "A.TXT;1" in ISO 9660, UCS-2 "A.TXT" in Joliet (genisoimage
// writes Joliet names without a version).
std::string isoId(bool joliet, const char* name, bool file)
{
    return joliet ? Layout::ucs2(name) : std::string(name) + (file ? ";1" : "");
}

TEST_F(DamagedTree, EntriesWhoseNameDecodesToNothingAreLeftOut)
{
    // What each file system's A.TXT becomes; the other entries stay.
    struct Case {
        const char* what;
        const char* system;
        std::function<void(Layout&)> patch;
    } cases[] = {
        {"ISO 9660: only a version", "/iso9660",
         [](Layout& l) {
             std::uint8_t* r = l.record(l.rootExtent(false), isoId(false, "A.TXT", true));
             r[32] = 2;
             std::memcpy(r + 33, ";1", 2);
         }},
        {"ISO 9660: no identifier", "/iso9660",
         [](Layout& l) { l.record(l.rootExtent(false), isoId(false, "A.TXT", true))[32] = 0; }},
        {"ISO 9660: a zero byte first", "/iso9660",
         [](Layout& l) { l.record(l.rootExtent(false), isoId(false, "A.TXT", true))[33] = 0; }},
        {"Joliet: only a version", "/joliet",
         [](Layout& l) {
             std::uint8_t* r = l.record(l.rootExtent(true), isoId(true, "A.TXT", true));
             r[32] = 4;
             std::memcpy(r + 33, Layout::ucs2(";1").data(), 4);
         }},
        {"Joliet: one byte", "/joliet",
         [](Layout& l) { l.record(l.rootExtent(true), isoId(true, "A.TXT", true))[32] = 1; }},
        {"UDF: an unknown compression", "/udf",
         [](Layout& l) {
             std::uint8_t* f = l.fid("A.TXT");
             f[38 + (f[36] | f[37] << 8)] = 0x55;
             refreshTag(f);
         }},
        {"UDF: a zero character first", "/udf",
         [](Layout& l) {
             std::uint8_t* f = l.fid("A.TXT");
             f[38 + (f[36] | f[37] << 8) + 1] = 0;
             refreshTag(f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = original;
        Layout l(bytes);
        c.patch(l);
        const std::string image = writeImage(fixture, "noname", bytes);
        const std::vector<std::string> names = listNames(e.open(image, c.system).get());
        EXPECT_EQ(std::count(names.begin(), names.end(), ""), 0);
        EXPECT_EQ(std::count(names.begin(), names.end(), "A.TXT"), 0);
        EXPECT_EQ(std::count(names.begin(), names.end(), "DOCS"), 1);
    }
}

TEST_F(DamagedTree, AFolderThatLeadsBackToWhereItLiesOpensNoChildren)
{
    // DOCS/A.BIN made a folder whose extent (ICB) is the root's, DOCS' own, or DOCS made the
    // root: each walk meets one folder that would list an ancestor again.
    enum class Target { Root, Docs };
    struct Case {
        const char* what;
        const char* inner;  // the patched folder, under DOCS or DOCS itself ("")
        Target target;
    } cases[] = {
        {"DOCS is the root", "", Target::Root},
        {"DOCS/A.BIN is the root", "A.BIN", Target::Root},
        {"DOCS/A.BIN is DOCS", "A.BIN", Target::Docs},
    };
    for (const char* system : kSystems) {
        const bool joliet = std::string(system) == "/joliet", udf = std::string(system) == "/udf";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(system) + ": " + c.what);
            Bytes bytes = original;
            Layout l(bytes);
            const bool inner = *c.inner != 0;
            if (udf) {
                std::uint8_t* docs = l.fid("DOCS");
                const std::uint32_t to = c.target == Target::Root ? l.rootIcb() : le32(docs + 24);
                std::uint8_t* f = inner ? l.fid(c.inner) : docs;
                f[18] |= 0x02;
                setLe32(f + 24, to);
                refreshTag(f);
            } else {
                const std::uint32_t root = l.rootExtent(joliet);
                std::uint8_t* docs = l.record(root, isoId(joliet, "DOCS", false));
                const std::uint32_t to = c.target == Target::Root ? root : le32(docs + 2);
                std::uint8_t* r = inner ? l.record(le32(docs + 2), isoId(joliet, c.inner, true)) : docs;
                r[25] |= 0x02;
                setBoth32(r + 2, to);
                setBoth32(r + 10, kBlock);
            }
            const std::string image = writeImage(fixture, "loop", bytes);
            Ref<IFilesystemCursor> root = e.open(image, system);
            ASSERT_TRUE(moveTo(root.get(), "DOCS"));
            ASSERT_TRUE(root->IsFolder());
            Ref<IFilesystemCursor> docs = Ref<IFilesystemCursor>::adopt(root->OpenChildren());
            if (!inner) {
                EXPECT_FALSE(docs);
                continue;
            }
            ASSERT_TRUE(docs);
            ASSERT_TRUE(moveTo(docs.get(), "A.BIN"));
            ASSERT_TRUE(docs->IsFolder());
            EXPECT_FALSE(Ref<IFilesystemCursor>::adopt(docs->OpenChildren()));
        }
    }
}

TEST_F(DamagedTree, FilesWhoseDataRunsPastTheImageAreLeftOut)
{
    const std::uint32_t blocks = std::uint32_t(original.size() / kBlock);
    struct Case {
        const char* what;
        std::uint32_t extent;  // 0: as recorded
        std::uint32_t size;
    } cases[] = {
        {"the size runs one byte past the end", 0, 0},
        {"the extent starts past the end", blocks + 1, 5000},
        {"a size of 2^31 - 1", 0, 0x7FFFFFFFu},
    };
    for (const char* system : kSystems) {
        const bool joliet = std::string(system) == "/joliet", udf = std::string(system) == "/udf";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(system) + ": " + c.what);
            Bytes bytes = original;
            Layout l(bytes);
            if (udf) {
                // ECMA-167 4/14.9 File Entry: information length at 56, its one long_ad after
                // the extended attributes.
                std::uint8_t* fe = l.entryOf(l.fid("A.BIN"));
                std::uint8_t* ad = fe + 176 + le32(fe + 168);
                const std::uint64_t start = l.partitionStart() + le32(ad + 4);
                const std::uint32_t size =
                    c.size ? c.size : std::uint32_t(original.size() - start * kBlock + 1);
                if (c.extent)
                    setLe32(ad + 4, std::uint32_t(c.extent - l.partitionStart()));
                setLe32(ad, size);
                setLe32(fe + 56, size);
                setLe32(fe + 60, 0);
                refreshTag(fe);
            } else {
                const std::uint32_t docs = le32(l.record(l.rootExtent(joliet), isoId(joliet, "DOCS", false)) + 2);
                std::uint8_t* r = l.record(docs, isoId(joliet, "A.BIN", true));
                const std::uint32_t size =
                    c.size ? c.size : std::uint32_t(original.size() - std::uint64_t(le32(r + 2)) * kBlock + 1);
                if (c.extent)
                    setBoth32(r + 2, c.extent);
                setBoth32(r + 10, size);
            }
            const std::string image = writeImage(fixture, "past", bytes);
            Ref<IFilesystemCursor> root = e.open(image, system);
            ASSERT_TRUE(moveTo(root.get(), "DOCS"));
            Ref<IFilesystemCursor> docs = Ref<IFilesystemCursor>::adopt(root->OpenChildren());
            ASSERT_TRUE(docs);
            EXPECT_EQ(listNames(docs.get()), std::vector<std::string>{});
        }
    }
    // Data that ends with the image is kept.
    for (const char* system : kSystems) {
        SCOPED_TRACE(system);
        Ref<IFilesystemCursor> root = e.open(fixture, system);
        ASSERT_TRUE(moveTo(root.get(), "DOCS"));
        Ref<IFilesystemCursor> docs = Ref<IFilesystemCursor>::adopt(root->OpenChildren());
        EXPECT_EQ(listNames(docs.get()), std::vector<std::string>{"A.BIN"});
    }
}

TEST_F(DamagedTree, UdfExtentsLongerThanTheFileGiveOnlyTheFile)
{
    Bytes bytes = original;
    Layout l(bytes);
    // A.BIN's entry says 10 bytes; its allocation descriptor still holds 5000.
    std::uint8_t* fe = l.entryOf(l.fid("A.BIN"));
    ASSERT_EQ(le32(fe + 56), 5000u);
    setLe32(fe + 56, 10);
    refreshTag(fe);
    const std::string image = writeImage(fixture, "longer", bytes);
    Ref<IFilesystemCursor> root = e.open(image, "/udf");
    ASSERT_TRUE(moveTo(root.get(), "DOCS"));
    Ref<IFilesystemCursor> docs = Ref<IFilesystemCursor>::adopt(root->OpenChildren());
    ASSERT_TRUE(moveTo(docs.get(), "A.BIN"));
    EXPECT_EQ(docs->GetSize(), 10u);

    const std::string uri = takeA(docs->GetURI());
    std::uint64_t sliced = 0;
    for (std::size_t at = uri.find('('); at != std::string::npos; at = uri.find('(', at + 1)) {
        const std::size_t comma = uri.find(',', at), close = uri.find(')', at);
        sliced += std::stoull(uri.substr(comma + 1, close - comma - 1));
    }
    EXPECT_EQ(sliced, 10u) << uri;

    Ref<IFilesystemObjectExtents> x = queryAs<IFilesystemObjectExtents>(docs.get(), 185);
    ASSERT_TRUE(x && x->PrepareExtents());
    std::uint64_t extents = 0;
    for (std::uint64_t k = 0; k < x->GetExtentCount(); ++k)
        extents += x->GetExtentLength(k);
    EXPECT_EQ(extents, 10u);

    Ref<IFilesystemObject> snapshot = Ref<IFilesystemObject>::adopt(docs->Clone());
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(takeA(snapshot->GetURI()), uri);
    Ref<IFilesystemObjectExtents> snapshotExtents = queryAs<IFilesystemObjectExtents>(snapshot.get(), 185);
    ASSERT_TRUE(snapshotExtents && snapshotExtents->PrepareExtents());
    std::uint64_t held = 0;
    for (std::uint64_t k = 0; k < snapshotExtents->GetExtentCount(); ++k)
        held += snapshotExtents->GetExtentLength(k);
    EXPECT_EQ(held, 10u);
}

} // namespace
