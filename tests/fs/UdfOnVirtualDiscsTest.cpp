// UDF volumes of other revisions than 1.02 on virtual drives, read as a host reads them: the
// drives enumerated by orbx.dll, and each disc's tree and files through the library's
// enumerator over the disc's locator. A UDF 2.01 volume of mkudffs lies on a DVD-ROM, and a
// UDF 2.50 volume of this library (metadata partition, beside a Level 2 ISO 9660 tree) on a
// BD-ROM.
#include "EnumeratorSupport.h"
#include "FsTestSupport.h"

#include "tests/support/HostOnVirtualDrives.h"
#include "tests/support/UncountedFeedback.h"

#include "orbx/IReadStreamCreator.h"
#include "fs/CISOFilesystem.h"
#include "orbx/IDirectory.h"
#include "orbx/IFile.h"
#include "orbx/IISOFilesystemEnumerator.h"
#include "orbx/IVolume.h"
#include "orbx/IFilesystemCursor.h"
#include "orbx/IReadStream.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using orbx::Ref;
using Bytes = std::vector<std::uint8_t>;

// Each byte is i * 7 + 3 modulo 256: 3, 10, 17 and on. As 7 is odd, the run repeats only after 256
// bytes, so data shifted by fewer bytes than that compares unequal.
Bytes pattern(std::size_t n)
{
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::uint8_t(i * 7 + 3);
    return out;
}

// The library's builder over flags 0x802 (UDF 2.50, metadata partition): README.TXT and
// Folder/data.bin, as the image's bytes.
std::string udf250Image(const Bytes& readme, const Bytes& data)
{
    auto fs = Ref<orbx::CISOFilesystem>::adopt(new orbx::CISOFilesystem(fstest::manager(), 0x802));
    auto volume = Ref<orbx::IVolume>::adopt(fs->CreateVolume(nullptr));
    volume->SetLabel(fstest::str("UDF250 VOLUME").get());
    auto root = Ref<orbx::IDirectory>::adopt(volume->GetRootDirectory());
    Ref<orbx::IFile>::adopt(root->AddFile(fstest::str("README.TXT").get(), fstest::memoryStream(readme).get()));
    auto folder = Ref<orbx::IDirectory>::adopt(root->AddDirectory(fstest::str("Folder").get()));
    Ref<orbx::IFile>::adopt(folder->AddFile(fstest::str("data.bin").get(), fstest::memoryStream(data).get()));
    EXPECT_TRUE(volume->Build(0));
    auto stream = Ref<orbx::IReadStream>::adopt(volume->GetContentStream());
    // Without a content stream the string stays empty, and that is how a caller learns that no
    // image came out: the EXPECT on Build records a failure but does not leave the function.
    std::string bytes(std::size_t(stream ? stream->GetSize() : 0), '\0');
    if (stream && !bytes.empty()) {
        EXPECT_TRUE(stream->Rewind());
        // ReadExact takes a 32-bit length, so the image has to stay below 4 GiB.
        EXPECT_TRUE(stream->ReadExact(bytes.data(), std::uint32_t(bytes.size())));
    }
    return bytes;
}

// Takes over the caller's reference. The text is copied into the result before `held` releases the
// string, and a null string or null text gives "".
std::string takeA(orbx::IString* s)
{
    auto held = Ref<orbx::IString>::adopt(s);
    return held && held->GetA() ? held->GetA() : "";
}

class UdfOnVirtualDiscsPair : public orbxtest::HostOnVirtualDrives {
protected:
    void SetUp() override
    {
        const std::string mkudffs = fstest::udfFixture("hd.img");
        // A skip or a failed ASSERT in SetUp keeps the test body from running, but TearDown still
        // runs, then with a null enumerator.
        if (mkudffs.empty())
            GTEST_SKIP() << "fixture not made (mkudffs)";
        const Bytes hd = fstest::readFile(mkudffs);
        scenario.write("dvd.img", std::string(hd.begin(), hd.end()));
        const std::string bd = udf250Image(readme, data);
        ASSERT_FALSE(bd.empty());
        scenario.write("bd.img", bd);
        // The order of the targets gives the disc numbers the tests use: 0 is the DVD-ROM, 1 the
        // BD-ROM. Both images are written before the targets name them.
        useTargets({orbxtest::kVirtualWriter + "Medium=DVD-ROM\nImage=dvd.img\n",
                    orbxtest::kVirtualWriter + "Medium=BD-ROM\nImage=bd.img\n"});
        // A fatal failure inside a helper returns only from that helper, so the wrapper is what
        // stops SetUp here.
        ASSERT_NO_FATAL_FAILURE(createManager(&feedback));
        ASSERT_NO_FATAL_FAILURE(enumerate(2));
        enumerator = Ref<orbx::IISOFilesystemEnumerator>::adopt(dll.call<orbx::IISOFilesystemEnumerator*>(
            "ORBX_CreateIsoFilesystemEnumerator", manager, std::uint32_t(0x19)));
        ASSERT_TRUE(enumerator);
    }
    void TearDown() override
    {
        // As a member the enumerator would otherwise live until the fixture's destructor, after
        // the base class has torn down the library it came from.
        enumerator.reset();
        HostOnVirtualDrives::TearDown();
    }

    // "embobj:" over the disc's locator of user data, with the file-system path.
    std::string onDisc(std::int32_t t, const std::string& path)
    {
        auto d = disc(t);
        return "embobj:" + (d ? takeA(d->GetLocator(8)) : std::string()) + "#fs@0:" + path;
    }
    Ref<orbx::IFilesystemCursor> open(const std::string& url)
    {
        return Ref<orbx::IFilesystemCursor>::adopt(enumerator->OpenCursor(text(url).get()));
    }
    // Every entry below the cursor, folders ending in "/", with the bytes each file's URI reads.
    void walk(orbx::IFilesystemCursor* cursor, const std::string& prefix, std::map<std::string, Bytes>& out)
    {
        auto creator = orbx::queryAs<orbx::IReadStreamCreator>(manager, orbx::iid::ReadStreamCreator);
        while (cursor->Next()) {
            const std::string name = prefix + takeA(cursor->GetName());
            if (cursor->IsFolder()) {
                // The folder is entered before its children are opened, so it is listed even when
                // it is empty or does not open.
                out[name + "/"] = {};
                auto children = Ref<orbx::IFilesystemCursor>::adopt(cursor->OpenChildren());
                if (children)
                    walk(children.get(), name + "/", out);
                continue;
            }
            auto uri = Ref<orbx::IString>::adopt(cursor->GetURI());
            auto stream = Ref<orbx::IReadStream>::adopt(creator ? creator->CreateReadStream(uri.get(), nullptr) : nullptr);
            Bytes bytes(std::size_t(stream ? stream->GetSize() : 0));
            // A failed read leaves the single byte '?', which differs from an empty file. A file
            // whose stream cannot be made is listed with no bytes.
            if (stream && !bytes.empty() && !stream->ReadExact(bytes.data(), std::uint32_t(bytes.size())))
                bytes = {'?'};
            out[name] = bytes;
        }
    }
    // The file systems the disc's volume lists, as "label /kind".
    std::vector<std::string> volumes(std::int32_t t)
    {
        std::vector<std::string> found;
        auto root = open(onDisc(t, "/"));
        while (root && root->Next()) {
            const std::string uri = takeA(root->GetURI());
            // Keeps what follows the last colon: a URI ending in "#fs@0:/udf" gives "/udf".
            // Without a colon, rfind's npos plus 1 wraps to 0 and the whole URI is kept.
            found.push_back(takeA(root->GetName()) + " " + uri.substr(uri.rfind(':') + 1));
        }
        return found;
    }

    const Bytes readme{'h', 'e', 'l', 'l', 'o', '\n'};
    // 5000 bytes fill two 2,048-byte blocks and 904 bytes of a third, so reading the file back
    // crosses block boundaries.
    const Bytes data = pattern(5000);
    orbxtest::ErrorIds feedback;
    Ref<orbx::IISOFilesystemEnumerator> enumerator;
};

TEST_F(UdfOnVirtualDiscsPair, AMkudffsVolumeOfRevision201OnADvdRom)
{
    EXPECT_EQ(volumes(0), (std::vector<std::string>{"LVTEST /udf"}));
    auto root = open(onDisc(0, "/udf/*"));
    ASSERT_TRUE(root) << onDisc(0, "/udf/*");
    std::map<std::string, Bytes> tree;
    walk(root.get(), "", tree);
    EXPECT_TRUE(tree.empty()) << "mkudffs leaves the root empty";
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(feedback.ids.empty()) << "first error " << feedback.ids.front();
}

TEST_F(UdfOnVirtualDiscsPair, TheLibrarysRevision250VolumeOnABdRom)
{
    // The one label reads differently in each tree: ISO 9660 has an underscore for the space, UDF
    // keeps the space. The vectors compare in order, so the ISO tree must be listed first.
    EXPECT_EQ(volumes(1), (std::vector<std::string>{"UDF250_VOLUME /iso9660", "UDF250 VOLUME /udf"}));
    auto root = open(onDisc(1, "/udf/*"));
    ASSERT_TRUE(root) << onDisc(1, "/udf/*");
    std::map<std::string, Bytes> tree;
    walk(root.get(), "", tree);
    // The map sorts its keys, so the order in which the cursor yields entries does not matter,
    // while a missing, extra or renamed entry fails the comparison.
    EXPECT_EQ(tree, (std::map<std::string, Bytes>{{"Folder/", {}}, {"Folder/data.bin", data}, {"README.TXT", readme}}));
    EXPECT_TRUE(feedback.ids.empty()) << "first error " << feedback.ids.front();
}

} // namespace
