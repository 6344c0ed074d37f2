// The Wine half of the ISO tree pair: every ISO 9660 and Joliet tree of the test images,
// walked with "*.*" and OpenChildren, written as rows with the bytes read through each
// file's extents; check_iso_trees.sh judges them with isoinfo.
#include "IsoCursorSupport.h"

#include "orbx/IString.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <fstream>

using namespace orbx;
using namespace fstest;

namespace {

// image and rows are references, so both have to outlive the walk. The files counter runs on
// through the recursion, so no two files of one tree share a number.
struct Walk {
    const std::vector<std::uint8_t>& image;
    std::ofstream& rows;
    std::string dataDir;
    int files = 0;

    // The cursor stands before its first entry until Next moves it on. Fatal assertions need the
    // void return, and one that fails leaves just this level of the recursion.
    void directory(IFilesystemCursor* cursor, const std::string& path)
    {
        while (cursor->Next()) {
            Ref<IISOFilesystemObject> iso = queryAs<IISOFilesystemObject>(cursor, iid::ISOFilesystemObject);
            Ref<IFilesystemObjectExtents> extents = queryAs<IFilesystemObjectExtents>(cursor, iid::FilesystemObjectExtents);
            ASSERT_TRUE(iso && extents && extents->PrepareExtents());
            const std::string name = path + "/" + take(iso->GetISOName());
            std::string lbas;
            std::vector<std::uint8_t> data;
            for (std::uint64_t k = 0; k < extents->GetExtentCount(); ++k) {
                const std::uint64_t offset = extents->GetExtentOffset(k), length = extents->GetExtentLength(k);
                // Extent offsets are in bytes: 61440 becomes sector 30, and extents at sectors 30
                // and 34 are written as "30,34".
                lbas += (k ? "," : "") + std::to_string(offset / 2048);
                // Has to come before the copy, since iterators past the end of the image are
                // undefined behaviour.
                ASSERT_LE(offset + length, image.size()) << name;
                data.insert(data.end(), image.begin() + std::ptrdiff_t(offset), image.begin() + std::ptrdiff_t(offset + length));
            }
            if (cursor->IsFolder()) {
                rows << "D\t" << name << "\t" << lbas << "\n";
                Ref<IFilesystemCursor> children = Ref<IFilesystemCursor>::adopt(cursor->OpenChildren());
                ASSERT_TRUE(children) << name;
                directory(children.get(), name);
                continue;
            }
            // The extents joined in order must give exactly the size the cursor reports, so a file
            // of several extents still makes one row and one data file.
            ASSERT_EQ(data.size(), cursor->GetSize()) << name;
            // The host file is named by the counter, so names from the image cannot clash or be
            // invalid here. The first file is 1.bin, and its row ends with the same number.
            const std::string file = dataDir + "/" + std::to_string(++files) + ".bin";
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
            rows << "F\t" << name << "\t" << cursor->GetSize() << "\t" << (lbas.empty() ? "-" : lbas) << "\t" << files
                 << "\n";
        }
    }
};

TEST(IsoTreePair, WritesTheTreesOfEveryImage)
{
    const char* out = std::getenv("ORBX_ISO_TREE_OUT");
    ASSERT_TRUE(out && *out) << "run from its CTest pair";
    const char* fixtures = std::getenv("ORBX_ISO_TREE_FIXTURES");
    struct Image {
        std::string label, path;
        std::uint64_t offset;
    };
    const std::string shared = std::string(ORBX_TESTDATA_DIR) + "/libcdio/";
    // The labels become file and directory names in the output, so they must differ even where two
    // entries open the same image at different offsets.
    std::vector<Image> images = {
        {"copying", shared + "copying.iso", 0},
        {"copying-rr", shared + "copying-rr.iso", 0},
        {"joliet", shared + "joliet.iso", 0},
        {"deep-directory", shared + "deep-directory.iso", 0},
        {"multi_extent_8k", shared + "multi_extent_8k.iso", 0},
        {"multi_extent_8k_joliet", shared + "multi_extent_8k_joliet.iso", 0},
        {"emul_toc_at_0", shared + "multi_extent_8k_emul_toc_padded.iso", 0},
        {"emul_toc_at_65536", shared + "multi_extent_8k_emul_toc_padded.iso", 65536},
        {"test-udf1", shared + "test-udf1.iso", 0},
    };
    if (fixtures && *fixtures)
        images.push_back({"genisoimage-J", std::string(fixtures) + "/joliet-fixture.iso", 0});
    CreateDirectoryA(out, nullptr);
    std::ofstream index(std::string(out) + "/index.txt", std::ios::binary);
    for (const Image& image : images) {
        IsoImage iso(readFile(image.path), image.offset);
        ASSERT_TRUE(iso.volume()) << image.label;
        for (bool joliet : {false, true}) {
            Ref<IFilesystemCursor> root = iso.cursor(joliet, "*.*");
            // A missing Joliet tree is passed over, but a missing primary tree fails, because
            // joliet is false in that round.
            if (!root) {
                ASSERT_TRUE(joliet) << image.label << ": the primary root";
                continue;
            }
            const std::string tree = image.label + (joliet ? ".joliet" : ".iso9660");
            const std::string dataDir = std::string(out) + "/" + tree;
            CreateDirectoryA(dataDir.c_str(), nullptr);
            std::ofstream rows(std::string(out) + "/" + tree + ".txt", std::ios::binary);
            // A new Walk for each tree starts the numbers at 1 again; the trees keep apart because
            // each has its own data directory. The empty path makes the names begin with "/".
            Walk walk{iso.bytes(), rows, dataDir};
            walk.directory(root.get(), "");
            index << tree << "\t" << image.path << "\t" << image.offset << "\t" << (joliet ? "J" : "I") << "\n";
        }
    }
}

} // namespace
