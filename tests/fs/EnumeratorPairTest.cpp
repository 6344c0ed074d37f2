// The Wine half of the enumerator pair: what the enumerator of orbx.dll and the detection
// found in the test images, written as text and files that check_enumerator.sh compares with
// isoinfo, udfinfo, 7zz and dumpet. ORBX_ENUM_PAIR_OUT names the folder.
#include "EnumeratorSupport.h"
#include "FsTestSupport.h"

#include "tests/support/CDRStub.h"

#include "fs/CFilesystemDiscInfo.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"
#include "orbx/IDirectory.h"
#include "orbx/IFile.h"
#include "orbx/IBlockReadStream.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace orbx;
using namespace fstest;

namespace {

// A disc that is just a byte vector. Each CreateDiscReadStream call, whatever number it is given,
// builds a new stream of 2048-byte blocks over those bytes, so one read position can't disturb
// another.
class ImageDisc final : public orbxtest::CDRStub {
public:
    explicit ImageDisc(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    IBlockReadStream* CreateDiscReadStream(std::int32_t) override
    {
        return manager()->CreateNormal2BlockStream(memoryStream(bytes_).get(), 2048, nullptr);
    }
    // Frees the object with the delete that matches the new in analyze, so an ImageDisc must live
    // on the heap and not on the stack.
    void DeletingDestructor(std::uint32_t) override { delete this; }

private:
    std::vector<std::uint8_t> bytes_;
};

// Runs the detection over an image held in memory. adopt takes over the reference that each new
// object starts with, without adding one. The disc's reference here is dropped on return while
// info goes on to the caller, so the callers ask info alone and don't touch the disc again.
Ref<CFilesystemDiscInfo> analyze(std::vector<std::uint8_t> bytes)
{
    Ref<CFilesystemDiscInfo> info = Ref<CFilesystemDiscInfo>::adopt(new CFilesystemDiscInfo(manager(), nullptr));
    Ref<ImageDisc> disc = Ref<ImageDisc>::adopt(new ImageDisc(std::move(bytes)));
    info->Analyze(disc.get());
    return info;
}

// UTC as 7zz prints it.
std::string utcText(const FileTimeValue& t)
{
    // utc counts nanoseconds and FILETIME counts steps of 100 ns, so one second, 1000000000,
    // becomes 10000000 ticks. The low 32 bits go into the first DWORD and the high 32 bits into
    // the second. Fractions of a second are lost in the text, which ends at whole seconds.
    const std::uint64_t ticks = t.utc / 100;
    FILETIME ft{DWORD(ticks), DWORD(ticks >> 32)};
    SYSTEMTIME s{};
    FileTimeToSystemTime(&ft, &s);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute,
                  s.wSecond);
    return text;
}

} // namespace

// Each block below has its own scope, so its output streams are closed, and their data flushed,
// before the next block starts. An ofstream makes no folders, so the output folder and its "files"
// subfolder must exist before the run.
TEST(EnumeratorPair, WritesWhatTheEnumeratorAndTheDetectionFound)
{
    const char* outDir = std::getenv("ORBX_ENUM_PAIR_OUT");
    // The null test has to come first, because *outDir would otherwise read through a null pointer
    // when the variable is unset. An empty value fails too, since the paths below would then start
    // at the root folder.
    ASSERT_TRUE(outDir && *outDir) << "run from its CTest pair";
    const std::string out = outDir;
    EnumeratorDll e;
    ASSERT_TRUE(e.ready());

    // Each image's file systems: "image system name", the system from the URI's end.
    {
        // Binary mode keeps "\n" a single byte. Text mode on Windows would write CR LF, and a
        // comparison with the output of Unix tools would differ on every line.
        std::ofstream volumes(out + "/volumes.txt", std::ios::binary);
        for (const char* image : {"test-udf1.iso", "joliet.iso", "copying.iso", "udf102.iso"}) {
            Ref<IFilesystemCursor> root = e.open(libcdioImage(image), "/");
            ASSERT_TRUE(root) << image;
            while (root->Next()) {
                const std::string uri = takeA(root->GetURI());
                // Cuts the URI after its last slash, so one that ends in "#fs@0:/udf" gives "udf".
                // The name stands last on the line because it may contain spaces, as in "K3b data
                // project".
                volumes << image << " " << uri.substr(uri.rfind('/') + 1) << " " << takeUtf8(root->GetName()) << "\n";
            }
        }
    }

    // The UDF tree of test-udf1.iso as 7zz lists it, and each file's bytes through its extents.
    {
        const std::string image = libcdioImage("test-udf1.iso");
        const std::vector<std::uint8_t> bytes = readFile(image);
        std::ofstream list(out + "/udf.list", std::ios::binary);
        Ref<IFilesystemCursor> udf = e.open(image, "/udf/*.*");
        ASSERT_TRUE(udf);
        while (udf->Next()) {
            const std::string name = takeUtf8(udf->GetName());
            FileTimeValue t{};
            udf->GetTime(&t, 0);
            list << utcText(t) << " " << udf->GetSize() << " " << name << "\n";
            // Copies the data straight out of the image at the offsets the cursor reports, so a
            // wrong extent shows up as a wrong file. It has to run before the next Next, as the
            // extents belong to the current entry.
            const std::vector<std::uint8_t> data = extentBytes(udf.get(), bytes);
            // The entry's name is used unchanged as the file name, which suits this flat tree of
            // plain names. The temporary stream closes at the end of the statement.
            std::ofstream(out + "/files/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        }
    }

    // The detection of test-udf1.iso: "kind start length" per region, and the revision.
    {
        Ref<CFilesystemDiscInfo> info = analyze(readFile(libcdioImage("test-udf1.iso")));
        std::ofstream regions(out + "/regions.txt", std::ios::binary);
        for (const CFilesystemDiscInfo::Region& r : info->Regions())
            regions << r.kind << " " << r.start << " " << r.length << "\n";
        char revision[16];
        // The revision is written in hexadecimal without a prefix, so 0x102 becomes "102".
        std::snprintf(revision, sizeof revision, "%X", info->GetUdfRevision());
        std::ofstream(out + "/revision.txt", std::ios::binary) << revision << "\n";
    }

    // The load sector of a bootable image's boot image.
    const std::string boot = elToritoFixture("table.iso");
    // elToritoFixture gives "" when the fixture isn't there. No boot.txt is written then, and the
    // test goes on instead of failing.
    if (!boot.empty()) {
        Ref<CFilesystemDiscInfo> info = analyze(readFile(boot));
        std::ofstream(out + "/boot.txt", std::ios::binary) << boot << " " << info->GetBootImageSector() << "\n";
    }

    // A volume built for a continued disc, and the location of its disc-information file as
    // the detection read it from the primary descriptor.
    {
        // Stands in for the detection result of an earlier session. It has no regions, no
        // recognition sequence and no boot image, and says so with 0, -1, null or all bits set,
        // depending on the method. The volume builder gets just one real value from it, the main
        // sequence location.
        class Previous final : public CInterface_Impl<IFilesystemDiscInfo, iid::FilesystemDiscInfo> {
        public:
            std::uint32_t GetRegionCount() override { return 0; }
            std::uint64_t GetRegionStart(std::uint32_t) override { return 0; }
            std::uint64_t GetRegionEnd(std::uint32_t) override { return 0; }
            std::uint64_t GetRegionLength(std::uint32_t) override { return 0; }
            std::uint32_t GetRegionKind(std::uint32_t) override { return 0; }
            std::int32_t GetRecognitionRegion() override { return -1; }
            std::int32_t GetFirstAnchorRegion() override { return -1; }
            std::int32_t GetSecondAnchorRegion() override { return -1; }
            const std::uint8_t* GetRecognitionSequence() override { return nullptr; }
            std::int32_t GetRecognitionSequenceSize() override { return 0; }
            // The one location with content in this object, 0x20 or 32; the other location and
            // start methods answer 0 or all bits set.
            std::uint64_t GetMainSequenceLocation() override { return 0x20; }
            std::uint32_t GetUdfRevision() override { return ~0u; }
            IReadStream* GetDiscInfoFile() override { return nullptr; }
            std::uint64_t GetDiscInfoLocation() override { return 0; }
            IElToritoBootImage* GetBootImage() override { return nullptr; }
            std::uint64_t GetBootImageSector() override { return ~0ull; }
            std::uint64_t GetBootImageSize() override { return ~0ull; }
            IEnum* GetFilesystemNames() override { return nullptr; }
            void DeletingDestructor(std::uint32_t) override { delete this; }
        };
        Ref<CISOFilesystem> fs = Ref<CISOFilesystem>::adopt(new CISOFilesystem(manager(), 0x19));
        // face and v are two views of the same volume: the public interface, which builds and
        // streams it, and the class itself, which is needed for SetContinuedDiscInfo.
        Ref<IVolume> face = Ref<IVolume>::adopt(fs->CreateVolume(nullptr));
        Ref<CISOVolume> v = queryAs<CISOVolume>(face.get(), kCISOVolumeIdentity);
        Ref<IDirectory> root = Ref<IDirectory>::adopt(face->GetRootDirectory());
        const std::vector<std::uint8_t> content(6, 'x');
        // AddFile returns a reference that the test doesn't need. Adopting it into a temporary
        // releases it at the end of the statement, where a dropped raw pointer would leak.
        Ref<IFile>::adopt(root->AddFile(str("README.TXT").get(), memoryStream(content).get()));
        Ref<Previous> previous = Ref<Previous>::adopt(new Previous);
        // Set before Build, so that the layout can take the earlier session into account.
        v->SetContinuedDiscInfo(previous.get());
        ASSERT_TRUE(face->Build(0));
        Ref<IReadStream> stream = Ref<IReadStream>::adopt(face->GetContentStream());
        // The size is asked after Build and sets the length of the buffer. ReadExact takes a
        // 32-bit count, so this way of reading suits images below 4 GiB, and the volume here holds
        // one file of 6 bytes.
        std::vector<std::uint8_t> image(std::size_t(stream->GetSize()));
        ASSERT_TRUE(stream->Rewind());
        ASSERT_TRUE(stream->ReadExact(image.data(), std::uint32_t(image.size())));
        std::ofstream(out + "/continued.iso", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        // Analyses the same bytes that went into continued.iso, so the outside tool and the
        // detection judge one and the same image.
        Ref<CFilesystemDiscInfo> info = analyze(image);
        char location[32];
        // The cast makes the argument match %llX whatever type std::uint64_t stands for. The
        // output is bare hexadecimal, so 0x20 would be written as "20".
        std::snprintf(location, sizeof location, "%llX", static_cast<unsigned long long>(info->GetDiscInfoLocation()));
        std::ofstream(out + "/continued.txt", std::ios::binary) << location << "\n";
    }
}
