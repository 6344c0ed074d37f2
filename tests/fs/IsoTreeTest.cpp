// The builder's tree: directories and files of new volumes, their counts, the volume's
// counters and size estimate that the nodes keep current, and the node classes' interfaces.
#include "FsTestStreams.h"
#include "FsTestSupport.h"

#include "orbx/IEnum.h"
#include "fs/CISODirectory.h"
#include "fs/CISOFile.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"
#include "fs/CXAFile.h"
#include "fs/ISORecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orbx;

namespace {

// A new, empty volume with the given flags, held three ways: face owns it, v points at the
// implementation behind it for counters that the interface does not show, and root owns its root
// directory.
struct Volume {
    Ref<IVolume> face;
    CISOVolume* v = nullptr;
    Ref<IDirectory> root;

    explicit Volume(std::uint32_t flags)
    {
        Ref<CISOFilesystem> fs = Ref<CISOFilesystem>::adopt(new CISOFilesystem(fstest::manager(), flags));
        face = Ref<IVolume>::adopt(fs->CreateVolume(nullptr));
        void* p = nullptr;
        // The query adds a reference that the Release below gives back. That leaves v borrowed: it
        // is valid as long as face holds the volume.
        face->QueryInterface(kCISOVolumeIdentity, &p);
        v = static_cast<CISOVolume*>(p);
        v->Release();
        root = Ref<IDirectory>::adopt(face->GetRootDirectory());
    }
    // IISOVolume is reached by way of the IXAVolume base. The result is borrowed like v, so
    // callers must not release it.
    IISOVolume* iso() { return static_cast<IXAVolume*>(v); }
};

// The caller owns the new stream. Tests pass it as a temporary, so their own reference ends with
// the statement that adds the file.
Ref<IReadStream> bytes(std::size_t n, std::uint8_t fill = 0x5A)
{
    return Ref<IReadStream>::adopt(new fstest::BytesReadStream(fstest::Bytes(n, fill)));
}

// Names met by an enumerator, queried for INode.
std::vector<std::string> names(IEnum* e)
{
    std::vector<std::string> out;
    // A null enumerator gives an empty list. An item that does not answer as a node is kept as
    // "<no node>", so it shows up in a comparison instead of shortening the list.
    while (e && e->HasMore()) {
        Ref<INode> n = Ref<INode>::adopt(static_cast<INode*>(e->Next(iid::Node)));
        out.push_back(n ? fstest::take(n->GetName()) : "<no node>");
    }
    return out;
}

// kind selects what is listed: 1 gives directories, 2 gives files and 3 gives both. A kind that
// yields no enumerator comes out as an empty list, because names accepts null.
std::vector<std::string> children(IDirectory* d, std::int32_t kind)
{
    Ref<IEnum> e = Ref<IEnum>::adopt(d->EnumChildren(kind));
    return names(e.get());
}

// Unlike children, this uses the enumerator without a check, so kind has to be 1, 2 or 3.
std::int32_t count(IDirectory* d, std::int32_t kind) { return Ref<IEnum>::adopt(d->EnumChildren(kind))->GetCount(); }

// A stream that fails after its first bytes.
class FailingStream final : public CInterface_Impl<IReadStream, iid::ReadStream> {
public:
    // size is what the stream claims to hold and good is how many bytes it really delivers before
    // it fails.
    FailingStream(std::uint64_t size, std::uint64_t good) : size_(size), good_(good) {}
    std::uint32_t Read(void* buffer, std::uint32_t length) override
    {
        // The read is cut to what is left of the good bytes. With size 4096 and good 100, a Read
        // of 4096 returns 100 bytes of 0x77 and sets failed_; the next one returns 0.
        const std::uint64_t n = std::min<std::uint64_t>(length, good_ > position_ ? good_ - position_ : 0);
        std::memset(buffer, 0x77, std::size_t(n));
        position_ += n;
        failed_ = n < length;
        return std::uint32_t(n);
    }
    std::uint32_t ReadSome(void* b, std::uint32_t l) override { return Read(b, l); }
    // A failure also counts as the end, so a loop that reads until IsEOF stops at byte 100 instead
    // of waiting for byte 4096.
    bool IsEOF() override { return position_ >= size_ || failed_; }
    bool HasFailed() override { return failed_; }
    std::uint64_t GetPosition() override { return position_; }
    void* QuerySource(std::int32_t) override { return nullptr; }
    bool ReadExact(void* b, std::uint32_t l) override { return Read(b, l) == l; }
    bool Skip(std::uint32_t) override { return false; }
    std::uint64_t GetSize() override { return size_; }
    // Clears the failure as well as the position, so the good bytes can be read a second time.
    bool Rewind() override
    {
        position_ = 0;
        failed_ = false;
        return true;
    }
    bool IsReadable() override { return true; }

private:
    std::uint64_t size_, good_, position_ = 0;
    bool failed_ = false;
};

} // namespace

TEST(IsoTree, ChildrenAreCountedAndEnumeratedInInsertionOrder)
{
    Volume vol(0x01);
    IDirectory* root = vol.root.get();
    {
        // A valid kind with nothing to list gives an empty enumerator, not null. Null is the
        // answer for the kinds 0 and 4 below.
        Ref<IEnum> none = Ref<IEnum>::adopt(root->EnumChildren(2));
        ASSERT_TRUE(none);
        EXPECT_EQ(none->GetCount(), 0);
        EXPECT_FALSE(none->HasMore());
    }
    EXPECT_EQ(root->EnumChildren(4), nullptr);
    EXPECT_EQ(root->EnumChildren(0), nullptr);
    EXPECT_EQ(Ref<IDirectory>::adopt(root->GetParent()).get(), root) << "the root is its own parent";

    Ref<IFile> a = Ref<IFile>::adopt(root->AddFile(fstest::str("A.TXT").get(), bytes(10).get()));
    Ref<IDirectory> d = Ref<IDirectory>::adopt(root->AddDirectory(fstest::str("DIR").get()));
    Ref<IFile> b = Ref<IFile>::adopt(root->AddFile(fstest::str("B.TXT").get(), bytes(20).get()));
    ASSERT_TRUE(a && d && b);
    // The enumerators' counts and the volume's own counters are separate values; both are checked,
    // and the root itself is not in directoryCount.
    EXPECT_EQ(count(root, 2), 2);
    EXPECT_EQ(count(root, 1), 1);
    EXPECT_EQ(count(root, 3), 3);
    EXPECT_EQ(children(root, 3), (std::vector<std::string>{"A.TXT", "DIR", "B.TXT"}));
    EXPECT_EQ(children(root, 2), (std::vector<std::string>{"A.TXT", "B.TXT"}));
    EXPECT_EQ(children(root, 1), (std::vector<std::string>{"DIR"}));
    EXPECT_EQ(vol.v->fileCount, 2);
    EXPECT_EQ(vol.v->directoryCount, 1);
    EXPECT_EQ(Ref<IDirectory>::adopt(d->GetParent()).get(), root);

    // A clone goes on from where the original stands.
    Ref<IEnum> e = Ref<IEnum>::adopt(root->EnumChildren(3));
    // Steps over A.TXT. The temporary Ref takes the returned reference and drops it at once, so
    // the clone made next starts at DIR.
    Ref<IInterface>::adopt(e->Next(iid::Node));
    Ref<IEnum> clone = Ref<IEnum>::adopt(e->Clone());
    EXPECT_EQ(names(clone.get()), (std::vector<std::string>{"DIR", "B.TXT"}));
    e->Reset();
    EXPECT_EQ(names(e.get()).size(), 3u);

    // The test's own reference keeps a alive after its removal, which is what allows the second
    // call to pass the same pointer.
    EXPECT_TRUE(root->RemoveChild(a.get()));
    EXPECT_FALSE(root->RemoveChild(a.get())) << "no longer among the children";
    EXPECT_EQ(count(root, 2), 1);
    EXPECT_EQ(count(root, 3), 2);
    EXPECT_EQ(vol.v->fileCount, 1);
    EXPECT_EQ(children(root, 3), (std::vector<std::string>{"DIR", "B.TXT"})) << "the removed place is skipped";
    // Removal empties the place in the child list but leaves it there: the list still has 3 places
    // while the count is 2. PurgeChildren closes the gap, and the order of the others stays.
    CISODirectory* r = static_cast<CISODirectory*>(NodeOf(root));
    EXPECT_EQ(r->GetChildren().size(), 3u);
    root->PurgeChildren();
    EXPECT_EQ(r->GetChildren().size(), 2u);
    EXPECT_EQ(children(root, 3), (std::vector<std::string>{"DIR", "B.TXT"}));
}

// fileBytes counts whole sectors of 2048 bytes: 1 byte adds 2048 and 3000 bytes add 4096. The test
// adds files of several kinds, takes them off again and expects each counter to return to its
// start.
TEST(IsoTree, FileBytesAndTheEstimateFollowAddsAndRemovals)
{
    Volume vol(0x01);
    IDirectory* root = vol.root.get();
    EXPECT_EQ(vol.face->EstimateSize(0, 0), 106'496) << "an empty root adds nothing";

    Ref<IFile> one = Ref<IFile>::adopt(root->AddFile(fstest::str("ONE").get(), bytes(1).get()));
    EXPECT_EQ(vol.v->fileBytes, 2048);
    EXPECT_GT(vol.face->EstimateSize(0, 0), 106'496 + 2048) << "the root's sector and its bound come in";
    CISODirectory* sized = static_cast<CISODirectory*>(NodeOf(root));
    // The last argument is the size. Such a file has no source stream and is marked uncounted: it
    // raises fileCount but not fileBytes.
    Ref<IFile> zeros = Ref<IFile>::adopt(sized->AddFileWithSize(fstest::str("Z").get(), 700, 5000));
    EXPECT_EQ(zeros->GetSize(), 5000u);
    EXPECT_TRUE(zeros->IsUncounted());
    Ref<IFile> copy = Ref<IFile>::adopt(root->AddFileCopy(one.get()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(fstest::take(copy->GetName()), "ONE");
    EXPECT_TRUE(copy->IsUncounted());
    EXPECT_EQ(vol.v->fileBytes, 2048) << "size-only files and copies add nothing";
    EXPECT_EQ(vol.v->fileCount, 3);

    // A standalone file belongs to the volume and not to a directory, so its bytes are counted
    // while fileCount stays at 3.
    Ref<IFile> standalone = Ref<IFile>::adopt(vol.iso()->CreateFile(fstest::str("S").get(), -1, bytes(3000).get()));
    ASSERT_TRUE(standalone);
    EXPECT_EQ(vol.v->fileBytes, 2048 + 4096);
    EXPECT_EQ(vol.v->fileCount, 3) << "files outside the tree are not counted as its files";
    vol.iso()->RemoveFile(standalone.get());
    EXPECT_EQ(vol.v->fileBytes, 2048);
    // Neither call finds its file in the standalone list: the first file has already been taken
    // out, and ONE is a child of the root. Subtracting anyway would take fileBytes below 2048.
    vol.iso()->RemoveFile(standalone.get());
    vol.iso()->RemoveFile(one.get());
    EXPECT_EQ(vol.v->fileBytes, 2048) << "files not in the list change nothing";

    // The copy goes first to show that removing it leaves the 2048 bytes of ONE alone. Only the
    // removal of ONE brings fileBytes to 0.
    EXPECT_TRUE(root->RemoveChild(copy.get()));
    EXPECT_EQ(vol.v->fileBytes, 2048) << "an uncounted file takes nothing off";
    EXPECT_TRUE(root->RemoveChild(one.get()));
    EXPECT_TRUE(root->RemoveChild(zeros.get()));
    EXPECT_EQ(vol.v->fileBytes, 0);
    EXPECT_EQ(vol.v->fileCount, 0);
    // With no metadata left, the estimate drops back to the 52 sectors of an empty volume, 52 x
    // 2048 = 106,496.
    EXPECT_EQ(sized->GetMetadataBytes(), 0);
    EXPECT_EQ(vol.face->EstimateSize(0, 0), 106'496);
}

TEST(IsoTree, MetadataBytesPropagateToTheRoot)
{
    // The record size helpers below take the same flags as the volume, and the expected sums hold
    // only while the two agree.
    Volume vol(0x09);
    IDirectory* root = vol.root.get();
    CISODirectory* r = static_cast<CISODirectory*>(NodeOf(root));
    Ref<IDirectory> sub = Ref<IDirectory>::adopt(root->AddDirectory(fstest::str("SUB").get()));
    CISODirectory* s = static_cast<CISODirectory*>(NodeOf(sub.get()));
    // 3 is the length of "SUB".
    const std::int64_t subEntry = DirectoryRecordBytes(3, 0x09);
    EXPECT_EQ(r->GetMetadataBytes(), subEntry);

    // 60 files of a 20-character name fill more than one sector of SUB: the root sees SUB's
    // sectors, not its bytes.
    std::vector<Ref<IFile>> files;
    for (int i = 0; i < 60; ++i) {
        char name[32];
        // The prefix has 15 characters and %05d adds 5, so each name is exactly 20 long, the
        // length used in the sum below.
        std::snprintf(name, sizeof name, "FILE_WITH_NAME_%05d", i);
        files.push_back(Ref<IFile>::adopt(sub->AddFile(fstest::str(name).get(), bytes(1).get())));
    }
    const std::int64_t entries = 60 * EntryRecordBytes(20, 0x09);
    // Guards the test's own premise: 60 records pass one sector only if each takes at least 35
    // bytes (60 x 35 = 2100). Otherwise the root's rounded share would be tried with a single
    // sector only.
    ASSERT_GT(entries, 2048);
    EXPECT_EQ(s->GetMetadataBytes(), entries);
    EXPECT_EQ(r->GetMetadataBytes(), subEntry + std::int64_t(s->GetRoundedMetadataSize()));

    // A rename passes its change up; a second MarkRemoved passes nothing.
    Ref<IFile> f = files.front();
    // Only the difference between the old and the new record moves up: the entry for 20 characters
    // goes off and the one for 1 character comes on.
    f->SetName(fstest::str("F").get());
    EXPECT_EQ(s->GetMetadataBytes(), entries - EntryRecordBytes(20, 0x09) + EntryRecordBytes(1, 0x09));
    CISONode* node = NodeOf(f.get());
    node->MarkRemoved();
    const std::int64_t afterOne = s->GetMetadataBytes();
    node->MarkRemoved();
    EXPECT_EQ(s->GetMetadataBytes(), afterOne);
    // A removed node has a record size of 0, so it has nothing more to take off its parent.
    EXPECT_EQ(node->ComputeRecordSize(), 0);

    // Removing SUB takes its whole subtree off the volume and the root.
    EXPECT_TRUE(root->RemoveChild(sub.get()));
    // One of the 60 files was already marked as removed. Counters of exactly 0 show that it is not
    // taken off a second time with its directory.
    EXPECT_EQ(vol.v->directoryCount, 0);
    EXPECT_EQ(vol.v->fileCount, 0);
    EXPECT_EQ(vol.v->fileBytes, 0);
    EXPECT_EQ(r->GetMetadataBytes(), 0);
}

TEST(IsoTree, DatesAndLocking)
{
    Volume vol(0x01);
    Ref<IFile> f = Ref<IFile>::adopt(vol.root->AddFile(fstest::str("F").get(), bytes(1).get()));
    // The first value is the zone offset in nanoseconds, here one hour; the second is the time in
    // UTC.
    const ZonedTime t{3'600'000'000'000ll, 130'000'000'000'000'000ull};
    EXPECT_TRUE(f->SetTime(2, &t));
    ZonedTime got;
    f->GetTime(&got, 2);
    EXPECT_EQ(got, t);
    f->SetLocked(true);
    EXPECT_TRUE(f->IsLocked());
    const ZonedTime other{0, 1};
    EXPECT_FALSE(f->SetTime(2, &other));
    f->GetTime(&got, 2);
    EXPECT_EQ(got, t) << "locked dates stay";
    EXPECT_FALSE(f->SetTime(3, &t));

    // A copy takes the three dates of its original.
    f->SetLocked(false);
    // Dates 0 and 1 get another value than date 2, so a copy that gave one date to all three would
    // be noticed.
    for (std::int32_t i : {0, 1})
        f->SetTime(i, &other);
    Ref<IFile> copy = Ref<IFile>::adopt(vol.root->AddFileCopy(f.get()));
    for (std::int32_t i : {0, 1, 2}) {
        ZonedTime a, b;
        f->GetTime(&a, i);
        copy->GetTime(&b, i);
        EXPECT_EQ(a, b) << i;
    }
    // A node without a name answers an empty one.
    Ref<IDirectory> unnamed = Ref<IDirectory>::adopt(vol.root->AddDirectory(nullptr));
    EXPECT_EQ(fstest::take(unnamed->GetName()), "");
    EXPECT_EQ(NodeOf(unnamed.get())->GetRecordSize(), DirectoryRecordBytes(0, 0x01));
}

// Each node is asked for interface numbers of three kinds: self must return the address of the
// object, face the address of the interface the caller already holds, and none must be refused.
// The numbers that differ between the rows tell the ISO classes from the XA ones.
TEST(IsoTree, NodeClassesAnswerTheirInterfaceNumbers)
{
    Volume iso(0x01), xa(0x21);
    Ref<IFile> isoFile = Ref<IFile>::adopt(iso.root->AddFile(fstest::str("F").get(), bytes(1).get()));
    Ref<IFile> xaFile = Ref<IFile>::adopt(xa.root->AddFile(fstest::str("F").get(), bytes(1).get()));
    struct Case {
        const char* what;
        IInterface* node;
        std::vector<std::int32_t> self, face, none;
    } cases[] = {
        {"CISODirectory", iso.root.get(), {-3, -2, 143}, {0, 15, 16}, {115, 17, -1, -6}},
        {"CXADirectory", xa.root.get(), {-3, -2}, {0, 15, 16, 115}, {143, 17, -1}},
        {"CISOFile", isoFile.get(), {-2, -1, 143}, {0, 16, 17}, {116, 15, -3, -6}},
        {"CXAFile", xaFile.get(), {-6, -2, -1}, {0, 16, 17, 116}, {143, 15, -3}},
    };
    for (const Case& c : cases) {
        void* selfPtr = nullptr;
        // -2 is in the self list of all four cases, so its answer serves as the address that the
        // other self numbers are compared with.
        ASSERT_TRUE(c.node->QueryInterface(-2, &selfPtr)) << c.what;
        // Each successful query adds a reference, which is given back at once; the pointers are
        // used afterwards just for comparing, while the volumes and files above keep the nodes
        // alive.
        static_cast<IInterface*>(selfPtr)->Release();
        for (std::int32_t n : c.self) {
            void* p = nullptr;
            ASSERT_TRUE(c.node->QueryInterface(n, &p)) << c.what << " " << n;
            EXPECT_EQ(p, selfPtr) << c.what << " " << n << ": the object itself";
            static_cast<IInterface*>(p)->Release();
        }
        for (std::int32_t n : c.face) {
            void* p = nullptr;
            ASSERT_TRUE(c.node->QueryInterface(n, &p)) << c.what << " " << n;
            EXPECT_EQ(p, static_cast<void*>(c.node)) << c.what << " " << n << ": the interface part";
            EXPECT_NE(p, selfPtr) << c.what << " " << n;
            static_cast<IInterface*>(p)->Release();
        }
        for (std::int32_t n : c.none) {
            // Starts as a non-null value, so the check below proves that a refused query itself
            // writes null.
            void* p = reinterpret_cast<void*>(1);
            EXPECT_FALSE(c.node->QueryInterface(n, &p)) << c.what << " " << n;
            EXPECT_EQ(p, nullptr);
        }
    }
    // Through the part, the node slots reach the same node.
    EXPECT_EQ(fstest::take(xaFile->GetName()), "F");
    EXPECT_EQ(NodeOf(xaFile.get())->GetParentDirectory(), NodeOf(xa.root.get()));
    // A copy needs a file of its volume's kind.
    EXPECT_EQ(iso.root->AddFileCopy(iso.root.get()), nullptr);
    EXPECT_EQ(xa.root->AddFileCopy(isoFile.get()), nullptr);
}

// An XA sector delivers 2336 bytes where a plain one has 2048. The 3000 bytes need two sectors, so
// fileBytes grows by 2 x 2048 = 4096, the data stream has 2 x 2336 = 4672 bytes, and GetSize still
// reports the source's 3000.
TEST(IsoTree, XAFilesDeliverWholeSectors)
{
    Volume xa(0x21);
    Ref<IFile> f = Ref<IFile>::adopt(xa.root->AddFile(fstest::str("F").get(), bytes(3000).get()));
    EXPECT_EQ(f->GetSize(), 3000u) << "the source's bytes";
    EXPECT_EQ(xa.v->fileBytes, 4096);
    CISOFile* file = FileOf(f.get());
    IXAFile* x = static_cast<IXAFile*>(f.get());
    EXPECT_EQ(x->GetXAFlags(), 0x100u);
    EXPECT_EQ(x->GetXAFileNumber(), 0u);
    Ref<IReadStream> data = Ref<IReadStream>::adopt(file->GetDataStream());
    EXPECT_EQ(data->GetSize(), 2u * 2336);
    std::vector<std::uint8_t> s(2336);
    ASSERT_TRUE(data->ReadExact(s.data(), 2336));
    EXPECT_EQ(s[2], 0x08);

    // A copy shares the XA data and takes the flags; a size-only XA file keeps plain zeros.
    Ref<IXADirectory> xd;
    ASSERT_TRUE(xa.root->QueryInterface(iid::XADirectory, xd.out()));
    // Flags 0x102 and number 3 differ from the 0x100 and 0 that a plain AddFile gave above, so the
    // copy can only have them from its original.
    Ref<IXAFile> numbered = Ref<IXAFile>::adopt(xd->AddXAFile(fstest::str("N").get(), bytes(10).get(), 0x102, 3));
    Ref<IFile> copy = Ref<IFile>::adopt(xa.root->AddFileCopy(numbered.get()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(static_cast<IXAFile*>(copy.get())->GetXAFlags(), 0x102u);
    EXPECT_EQ(static_cast<IXAFile*>(copy.get())->GetXAFileNumber(), 3u);
    // Compares the stream objects themselves: the same address means that the copy has no stream
    // of its own.
    EXPECT_EQ(Ref<IReadStream>::adopt(FileOf(copy.get())->GetDataStream()).get(),
              Ref<IReadStream>::adopt(FileOf(numbered.get())->GetDataStream()).get());
    // The size of 100 is passed on as it is and not rounded up to a sector of 2336.
    Ref<IXAFile> sized = Ref<IXAFile>::adopt(xd->AddXAFileWithSize(fstest::str("Z").get(), 10, 100, 0x100, 0));
    EXPECT_EQ(Ref<IReadStream>::adopt(FileOf(sized.get())->GetDataStream())->GetSize(), 100u);

    // Standalone files of an XA volume are XA files too.
    Ref<IFile> standalone = Ref<IFile>::adopt(xa.iso()->CreateFile(fstest::str("S").get(), 5, bytes(1).get()));
    void* p = nullptr;
    ASSERT_TRUE(standalone->QueryInterface(kCXAFileIdentity, &p));
    static_cast<IInterface*>(p)->Release();
    EXPECT_EQ(Ref<IReadStream>::adopt(FileOf(standalone.get())->GetDataStream())->GetSize(), 2336u);
}

// The source claims 4096 bytes and fails after 100. Without 0x40 the read is still complete, 100
// bytes of the source and 3996 zeros; with it the same read returns 0.
TEST(IsoTree, AFileFromAStreamGoesOnWithZerosUnlessTheVolumeStopsIt)
{
    struct Case {
        std::uint32_t flags;
        std::uint32_t delivered;
    } cases[] = {{0x01, 4096}, {0x41, 0}};
    for (const Case& c : cases) {
        Volume vol(c.flags);
        Ref<IReadStream> source = Ref<IReadStream>::adopt(new FailingStream(4096, 100));
        Ref<IFile> f = Ref<IFile>::adopt(vol.root->AddFile(fstest::str("F").get(), source.get()));
        Ref<IReadStream> data = Ref<IReadStream>::adopt(FileOf(f.get())->GetDataStream());
        ASSERT_TRUE(data);
        // The data stream is a wrapper around the source, while GetSource still returns the stream
        // that was passed in.
        EXPECT_NE(data.get(), source.get());
        EXPECT_EQ(Ref<IReadStream>::adopt(f->GetSource()).get(), source.get());
        // Filled with 0xEE, so a zero at the last byte must have been written by the read.
        std::vector<std::uint8_t> buffer(4096, 0xEE);
        const std::uint32_t got = data->Read(buffer.data(), 4096);
        EXPECT_EQ(got, c.delivered) << std::hex << c.flags;
        if (got == 4096) {
            EXPECT_EQ(buffer[4095], 0) << "the rest comes from the zero backup";
        }
    }
}

// The order is by preset sector, with equal presets in order of creation: D (-1), then B and E
// (400), then A and C (500).
TEST(IsoTree, StandaloneFilesEnumerateByPresetSector)
{
    Volume vol(0x01);
    const struct {
        const char* name;
        std::int32_t preset;
    } files[] = {{"A", 500}, {"B", 400}, {"C", 500}, {"D", -1}, {"E", 400}};
    // The returned reference is dropped at once, so from here on the volume's list keeps the files
    // alive.
    for (const auto& f : files)
        Ref<IFile>::adopt(vol.iso()->CreateFile(fstest::str(f.name).get(), f.preset, bytes(1).get()));
    Ref<IEnum> e = Ref<IEnum>::adopt(vol.iso()->EnumerateFiles());
    EXPECT_EQ(e->GetCount(), 5);
    EXPECT_EQ(names(e.get()), (std::vector<std::string>{"D", "B", "E", "A", "C"}));

    // Unbuild keeps the presets that the files' creators fixed.
    vol.v->GetStandaloneFiles().front()->SetPresetSector(77, false);
    EXPECT_TRUE(vol.face->Unbuild());
    EXPECT_EQ(vol.v->GetStandaloneFiles().front()->GetPresetSector(), -1);
    EXPECT_EQ(vol.v->GetStandaloneFiles().back()->GetPresetSector(), 500);
}
