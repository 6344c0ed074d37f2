// Volume directories copied out of a volume on a disc in a virtual drive of vor_spti.dll: a
// directory whose records the drive can no longer read is refused as a whole.
#include "orbx/IEnum.h"
#include "orbx/IString.h"
#include "orbx/ICDR.h"
#include "orbx/ICDWriter.h"
#include "orbx/ITrack.h"
#include "fs/CISODirectory.h"
#include "fs/CISOFilesystem.h"
#include "orbx/FilesystemExports.h"
#include "orbx/IDirectory.h"
#include "orbx/IFile.h"
#include "orbx/INode.h"
#include "orbx/IVolume.h"
#include "orbx/IPopulateDirectory.h"
#include "orbx/IPopulateDirectoryCallback.h"
#include "orbx/PopulateExports.h"
#include "orbx/IReadStream.h"
#include "tests/device/MmcDriveFixture.h"
#include "tests/disc/DriveObjectSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using orbx::IDirectory;
using orbx::INode;
using orbx::Ref;

// The SCSI operation code of READ(10), used both to pick reads out of the drive's log and to aim
// the fault at them.
constexpr int kRead10 = 0x28;

// Notes the order in which a copy calls back. It never cancels, skips or declines a replacement,
// so a copy that stops does so because of the disc.
class Events final : public orbx::IPopulateDirectoryCallback {
public:
    // The object lives on the test's stack, so counting references would have no purpose and
    // Release must not delete it.
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = n == 0 ? this : nullptr;
        return *out != nullptr;
    }
    void OnBegin() override { seen.push_back("begin"); }
    void OnEnd() override { seen.push_back("end"); }
    void OnEnterDirectory(IDirectory*) override { seen.push_back("enter"); }
    bool ShouldReplace(INode*, INode*) override { return true; }
    bool IsCancelled() override { return false; }
    bool SkipFile(orbx::IString*) override { return false; }
    std::vector<std::string> seen;
};

// Collects the names of a directory's children in the order they are listed. A null enumerator
// gives an empty result, and a child without a name is left out.
std::vector<std::string> names(IDirectory* d)
{
    std::vector<std::string> all;
    // With 3 the files are listed too, which the checks for F.TXT need; the searches for
    // sub-directories pass 1.
    Ref<orbx::IEnum> children = Ref<orbx::IEnum>::adopt(d->EnumChildren(3));
    while (children && children->HasMore()) {
        Ref<INode> n = Ref<INode>::adopt(static_cast<INode*>(children->Next(orbx::iid::Node)));
        Ref<orbx::IString> name = n ? Ref<orbx::IString>::adopt(n->GetName()) : Ref<orbx::IString>();
        if (name)
            all.push_back(name->GetA());
    }
    return all;
}

class CopyFromDisc : public devtest::MmcDriveTest {
protected:
    void TearDown() override
    {
        // Volumes go first, then the track, the disc and last the drive, since each of these was
        // obtained from the one released after it. The drive is a raw pointer and may still be
        // null if opening failed.
        targetVolumes.clear();
        volume.reset();
        track.reset();
        disc.reset();
        if (drive)
            drive->Release();
        devtest::MmcDriveTest::TearDown();
    }
    // A volume of the library's own with many directories of one file each, so that the
    // records of the last ones lie far past the root's and are read only when asked for.
    std::string manyDirectories()
    {
        Ref<orbx::CISOFilesystem> fs =
            Ref<orbx::CISOFilesystem>::adopt(static_cast<orbx::CISOFilesystem*>(ORBX_CreateIsoFilesystem(manager, 0x01)));
        Ref<orbx::IVolume> made = Ref<orbx::IVolume>::adopt(fs->CreateVolume(nullptr));
        Ref<IDirectory> top = Ref<IDirectory>::adopt(made->GetRootDirectory());
        static const char kData[] = "data";
        // The directories are named D000 to D399, each with the same four-byte file.
        for (int i = 0; i < kDirectories; ++i) {
            Ref<IDirectory> d = Ref<IDirectory>::adopt(top->AddDirectory(text(directoryName(i)).get()));
            // The length 4 leaves out the terminating zero of the array. The array is static, so
            // it stays valid for as long as a stream may refer to it.
            Ref<orbx::IReadStream> s = Ref<orbx::IReadStream>::adopt(manager->CreateBufferReadStream(kData, 4, nullptr));
            Ref<orbx::IFile> f = Ref<orbx::IFile>::adopt(d->AddFile(text("F.TXT").get(), s.get()));
        }
        // The content stream is fetched after Build has succeeded; on failure the empty string
        // tells the test, which checks for it.
        if (!made->Build(0))
            return {};
        Ref<orbx::IReadStream> content = Ref<orbx::IReadStream>::adopt(made->GetContentStream());
        std::string bytes(std::size_t(content->GetSize()), '\0');
        // Reading has to start at the first byte, because the whole stream is wanted in one exact
        // read.
        content->Rewind();
        if (!content->ReadExact(bytes.data(), std::uint32_t(bytes.size())))
            return {};
        return bytes;
    }
    static std::string directoryName(int i)
    {
        char name[8];
        // Zero padding makes the order by name equal the order by number. The longest name used
        // has four characters and fits the buffer with its terminator.
        std::snprintf(name, sizeof name, "D%03d", i);
        return name;
    }
    Ref<orbx::IString> text(const std::string& s) { return Ref<orbx::IString>::adopt(manager->CreateString(s.c_str(), -1)); }
    // A pressed CD holding the image, its volume attached over the disc's track.
    Ref<IDirectory> discRoot(const std::string& image)
    {
        // Written before the scenario is loaded, because the scenario refers to the file by name.
        bus.folder.write("t0.img", image);
        // The track size is given in blocks, hence the division by 2048. EXPECT is used because
        // the ASSERT macros cannot leave a function that returns a value; failures further down
        // give an empty reference, which the test checks.
        EXPECT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nVendor=EMUDRV\n"
                             "Product=VIRTUAL CD\nImage=t0.img\nMedium=CD-ROM\nTracks=1\n[Adapter0.Target0.Track1]\n"
                             "Start=0\nSize=" +
                             std::to_string(image.size() / 2048) + "\nType=data\nBlockSize=2048\n"));
        drive = disctest::openWriterDrive(manager);
        if (!drive)
            return {};
        std::int32_t error = -1;
        disc = Ref<orbx::ICDR>::adopt(drive->CreateDisc(0, &error));
        if (!disc)
            return {};
        track = Ref<orbx::ITrack>::adopt(disc->GetTrack(0));
        Ref<orbx::CISOFilesystem> fs =
            Ref<orbx::CISOFilesystem>::adopt(static_cast<orbx::CISOFilesystem*>(ORBX_CreateIsoFilesystem(manager, 0x01)));
        // Kept in the fixture, as are the disc and the track, so that the volume stays alive while
        // the test uses the returned directory.
        volume = track ? Ref<orbx::IVolume>::adopt(fs->AttachTrackVolume(track.get(), nullptr)) : Ref<orbx::IVolume>();
        return volume ? Ref<IDirectory>::adopt(volume->GetRootDirectory()) : Ref<IDirectory>();
    }
    // Tells the first block of the directory's own records, or -1 when the object is of another
    // kind or has no imported record.
    static std::int32_t extentOf(IDirectory* d)
    {
        void* p = nullptr;
        if (!d->QueryInterface(orbx::kCISODirectoryIdentity, &p))
            return -1;
        auto* impl = static_cast<orbx::CISODirectory*>(p);
        // The query added a reference. It can go at once, because the caller's pointer keeps the
        // object alive for the rest of the function.
        impl->Release();
        const orbx::IsoRecord* r = impl->GetImportedRecord();
        // An ISO 9660 record holds its block number from byte 2 on, lowest byte first: 18 01 00 00
        // in hex is 0x118, block 280.
        return r ? std::int32_t((*r)[2] | (*r)[3] << 8 | (*r)[4] << 16 | (*r)[5] << 24) : -1;
    }
    // A sub-directory of the disc's root whose records lie in no block the drive has read
    // (reads fetch whole windows ahead), so that importing it must ask the drive.
    Ref<IDirectory> unreadDirectory(IDirectory* root)
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> read;
        for (const devtest::LogEntry& e : log())
            if (e.opcode == kRead10) {
                // In a READ(10) command the block number stands in bytes 2 to 5, highest byte
                // first, and the number of blocks in bytes 7 and 8. The end is exclusive: a read
                // of 16 blocks at 20 is stored as 20 and 36 and covers 20 to 35.
                const std::int32_t lba = std::int32_t(e.cdb[2]) << 24 | e.cdb[3] << 16 | e.cdb[4] << 8 | e.cdb[5];
                read.emplace_back(lba, lba + (e.cdb[7] << 8 | e.cdb[8]));
            }
        Ref<orbx::IEnum> children = Ref<orbx::IEnum>::adopt(root->EnumChildren(1));
        while (children && children->HasMore()) {
            Ref<IDirectory> d = Ref<IDirectory>::adopt(static_cast<IDirectory*>(children->Next(orbx::iid::Directory)));
            const std::int32_t extent = d ? extentOf(d.get()) : -1;
            // Greater than 0 also drops the -1 of a directory whose block is unknown, which would
            // otherwise pass as unread.
            if (extent > 0 && std::none_of(read.begin(), read.end(), [&](const auto& w) {
                    return w.first <= extent && extent < w.second;
                }))
                return d;
        }
        return {};
    }
    // A directory of a new volume to copy into.
    Ref<IDirectory> newTarget()
    {
        Ref<orbx::CISOFilesystem> fs =
            Ref<orbx::CISOFilesystem>::adopt(static_cast<orbx::CISOFilesystem*>(ORBX_CreateIsoFilesystem(manager, 0x19)));
        // The volume is stored until TearDown, so a target directory does not lose its volume when
        // this function returns.
        targetVolumes.push_back(Ref<orbx::IVolume>::adopt(fs->CreateVolume(nullptr)));
        return Ref<IDirectory>::adopt(targetVolumes.back()->GetRootDirectory());
    }
    // How many reads the drive refused since the log was cleared.
    int refusedReads()
    {
        int n = 0;
        for (const devtest::LogEntry& e : log())
            n += e.opcode == kRead10 && e.status == 2;
        return n;
    }

    // Large enough that some directories are still unread when the test looks for one; with few of
    // them, the reads ahead could cover them all.
    static constexpr int kDirectories = 400;
    orbx::ICDWriter* drive = nullptr;
    Ref<orbx::ICDR> disc;
    Ref<orbx::ITrack> track;
    Ref<orbx::IVolume> volume;
    std::vector<Ref<orbx::IVolume>> targetVolumes;
};

// Runs three copies from one disc: a directory that reads well, one whose records fail, and the
// failing one again after the fault is gone.
TEST_F(CopyFromDisc, ADirectoryTheDriveCannotReadIsRefusedWithOne)
{
    const std::string image = manyDirectories();
    ASSERT_FALSE(image.empty());
    Ref<IDirectory> root = discRoot(image);
    ASSERT_TRUE(root);
    Ref<orbx::IPopulateDirectory> populate = Ref<orbx::IPopulateDirectory>::adopt(ORBX_CreatePopulateDirectory(manager));
    ASSERT_TRUE(populate);
    // The children must be imported before the root can list the directories that the following
    // steps pick from.
    ASSERT_TRUE(root->ImportChildren(3));

    // A directory the drive reads is copied whole.
    Ref<IDirectory> readable = Ref<IDirectory>::adopt(static_cast<IDirectory*>(
        Ref<orbx::IEnum>::adopt(root->EnumChildren(1))->Next(orbx::iid::Directory)));
    ASSERT_TRUE(readable);
    Ref<IDirectory> copied = newTarget();
    // The result 0 stands for a complete copy and shows that the setup works before a fault comes
    // into play. No callback is needed for it.
    EXPECT_EQ(populate->CopyDirectory(readable.get(), copied.get(), orbx::CopyFileData, nullptr), 0);
    EXPECT_EQ(names(copied.get()), (std::vector<std::string>{"F.TXT"}));

    // Chosen after the first copy, so that the reads made for it are already in the log and their
    // blocks are ruled out.
    Ref<IDirectory> source = unreadDirectory(root.get());
    ASSERT_TRUE(source) << "a directory whose records no read has fetched yet";

    // Unrecovered read error (03/11/00) on every read from the directory's records.
    devtest::FaultSpec unreadable;
    unreadable.opcode = kRead10;
    // First and last are the same block, so the fault is tied to where this directory's records
    // begin.
    unreadable.lbaFirst = unreadable.lbaLast = extentOf(source.get());
    // High enough that repeated attempts at the read do not use the fault up before the copy gives
    // in.
    unreadable.count = 1000;
    unreadable.key = 3;
    unreadable.asc = 0x11;
    ASSERT_TRUE(bus.injectFault(0, 0, unreadable));
    // The log was needed up to here to find an unread directory. Cleared now, it holds just the
    // reads that the next copy causes.
    bus.clearLog(0, 0);
    Ref<IDirectory> into = newTarget();
    Events events;
    EXPECT_EQ(populate->CopyDirectory(source.get(), into.get(), orbx::CopyFileData, &events), 1);
    EXPECT_GT(refusedReads(), 0) << "the copy asked the drive for the directory's records";
    EXPECT_EQ(events.seen, (std::vector<std::string>{"begin", "end"})) << "refused before entering the target";
    EXPECT_TRUE(names(into.get()).empty());

    // Once the drive reads the directory again, so does the copy.
    bus.clearFaults(0, 0);
    // A fresh target, so that what is found in it can have come from this copy alone.
    Ref<IDirectory> again = newTarget();
    // The same source object as in the refused copy: the failed import must not be remembered as
    // an empty directory.
    EXPECT_EQ(populate->CopyDirectory(source.get(), again.get(), orbx::CopyFileData, nullptr), 0);
    EXPECT_FALSE(names(again.get()).empty());
}

} // namespace
