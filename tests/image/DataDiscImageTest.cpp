// The data-disc images over volumes built by the library: the one-session image with its
// gap, volume and padding; the fragmented image with weak streams read into chunks, the
// post-gap of a CD and the volume's own sections; both laid out at the next track of a
// written-once disc with one session. The Pair suite writes dumps that isoinfo, xorriso and
// osirrox judge on Linux.
#include "ImageTestSupport.h"

#include "tests/support/CDRStub.h"

#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "device/MmcDiscInfo.h"
#include "orbx/ICDR.h"
#include "orbx/ICDWriter.h"
#include "orbx/ISessionTrackStructureHolder.h"
#include "driver/MediaDriver.h"
#include "fs/CISODirectory.h"
#include "fs/CISOFile.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"
#include "fs/CFilesystemDiscInfo.h"
#include "fs/DiscInfoFile.h"
#include "orbx/IDirectory.h"
#include "orbx/IFile.h"
#include "orbx/IFilesystemControl.h"
#include "image/CISOMSDiscImage.h"
#include "image/CISOMSFragmentedDiscImage.h"
#include "image/IDataDiscImageOwner.h"
#include "orbx/IDiscImageFragment.h"
#include "orbx/IDiscImageVerifier.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionTrackModel.h"
#include "trackmodel/SessionTrackModelFactories.h"
#include "stream/CReadStream2WeakReadStream.h"
#include "orbx/IReadStream.h"
#include "orbx/IVerifier.h"
#include "tests/device/MmcDriveFixture.h"
#include "tests/disc/DriveObjectSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

using namespace orbx;
using namespace imagetest;

namespace {

using Bytes = std::vector<unsigned char>;
constexpr std::uint64_t kBlock = 2048;
// The flags go unchanged to the file system's constructor and decide what each volume contains.
// The second set differs by one added bit, and the tests built on it expect a padding base of 0
// and no post-gap.
constexpr std::uint32_t kIsoJoliet = 0x19;
constexpr std::uint32_t kIsoJolietUdf201 = 0x19 | 0x400;

// The result owns the string. In a call such as SetLabel(str("DISC").get()) the temporary lives
// until the whole statement ends, so the raw pointer is valid for the call but must not be stored
// from it.
Ref<IString> str(const char* text) { return Ref<IString>::adopt(manager()->CreateString(text, -1)); }

// The lowest byte comes first, so 10 01 00 00 in hex gives 0x110, or 272. The top byte is made
// unsigned before the shift, because a value of 0x80 or more shifted by 24 would not fit a signed
// int.
std::uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

// A new volume of the ISO file system with files of known bytes in its root.
struct Volume {
    // The file system is declared first and so is destroyed last, after the destructor has given
    // up both references to the volume.
    Ref<CISOFilesystem> fs;
    Ref<IVolume> face;
    Ref<CISOVolume> v;
    // Each buffer is a heap object of its own. Growth of this vector moves the pointers but not
    // the bytes, so an address given to a read stream stays the same until the destructor frees
    // it.
    std::vector<Bytes*> keep;

    explicit Volume(std::uint32_t flags)
    {
        fs = Ref<CISOFilesystem>::adopt(new CISOFilesystem(manager().get(), flags));
        face = Ref<IVolume>::adopt(fs->CreateVolume(nullptr));
        void* p = nullptr;
        // The volume is needed in two forms, as the interface for labels and files and as the
        // class for the images. The identity query yields the object as a void pointer, which can
        // be cast straight to CISOVolume only because it is exactly that pointer.
        face->QueryInterface(kCISOVolumeIdentity, &p);
        v = Ref<CISOVolume>::adopt(static_cast<CISOVolume*>(p));
        face->SetLabel(str("DISC").get());
    }
    ~Volume()
    {
        // Both references to the volume go before the buffers, since its files were added with
        // streams over those bytes. An image made from the volume has to be gone by then too, so
        // tests declare it after the volume.
        v.reset();
        face.reset();
        for (Bytes* b : keep)
            delete b;
    }
    // The data is moved to the heap first and the stream is then made over that copy, so a caller
    // may pass a temporary. A failed assertion here leaves this function only; the calling test
    // runs on, marked as failed.
    void file(const char* name, Bytes data)
    {
        keep.push_back(new Bytes(std::move(data)));
        Ref<IReadStream> s = Ref<IReadStream>::adopt(manager()->CreateBufferReadStream(
            keep.back()->data(), std::uint32_t(keep.back()->size()), nullptr));
        Ref<IDirectory> root = Ref<IDirectory>::adopt(face->GetRootDirectory());
        Ref<IFile> f = Ref<IFile>::adopt(root->AddFile(str(name).get(), s.get()));
        ASSERT_TRUE(f) << name;
    }
    // An empty file whose sector and size a weak stream gives.
    CISOFile* placeholder(const char* name)
    {
        Ref<IFile> f = Ref<IFile>::adopt(v->GetRootNode()->AddFileWithSize(str(name).get(), -1, 0));
        // No check is made at run time: the cast holds only as long as the nodes this volume
        // creates are CISOFile objects.
        return f ? static_cast<CISOFile*>(static_cast<IXAFile*>(f.get())) : nullptr;
    }
};

// What the creator tells the images: its weak streams, and when only it holds an image.
class Owner final : public IDataDiscImageOwner {
public:
    // The raw pointer is recorded without a reference. Taking one here would change the very count
    // that the notice is about.
    void OnImageReleased(IInterface* image) override { released.push_back(image); }
    std::int32_t GetWeakStreamCount() override { return std::int32_t(streams.size()); }
    // The pointer is lent without an added reference, and the index is not checked, so it must lie
    // below GetWeakStreamCount.
    IWeakReadStream* GetWeakStream(std::int32_t i) override { return streams[std::size_t(i)].get(); }
    double GetWeakStreamWeight(std::int32_t) override { return 0.5; }
    // All 64 bits set is the largest value there is, so free space never becomes the reason for a
    // refusal in these tests.
    std::uint64_t GetFreeSpaceInBytes() override { return ~std::uint64_t(0); }

    // These references keep the streams alive while the stream-to-node map refers to them by plain
    // pointer.
    std::vector<Ref<IWeakReadStream>> streams;
    std::vector<IInterface*> released;
};

// The stream is built over the address of the caller's buffer, which is why callers pass a named
// buffer and not a temporary.
Ref<IWeakReadStream> weak(const Bytes& bytes, std::uint32_t capabilities = kAllWeakCapabilities)
{
    Ref<IReadStream> s = Ref<IReadStream>::adopt(
        manager()->CreateBufferReadStream(bytes.data(), std::uint32_t(bytes.size()), nullptr));
    return Ref<IWeakReadStream>::adopt(new CReadStream2WeakReadStream(s.get(), capabilities));
}

// A weak stream that fails after its first bytes.
class FailingWeakStream final : public CInterface_Impl<IWeakReadStream, iid::WeakReadStream> {
public:
    // The first call already fails: asked for 2,048 bytes it fills 100, returns 100 and sets the
    // flag. IsEOF stays false, so a reader can tell this short read from the end of the data only
    // through HasFailed.
    std::uint32_t Read(void* buffer, std::uint32_t length) override
    {
        failed_ = true;
        std::memset(buffer, 1, std::min<std::uint32_t>(length, 100));
        return std::min<std::uint32_t>(length, 100);
    }
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override { return Read(buffer, length); }
    bool IsEOF() override { return false; }
    bool HasFailed() override { return failed_; }
    std::uint64_t GetPosition() override { return 0; }
    bool CanRewind() override { return false; }
    bool Rewind() override { return false; }
    // The size is unknown, so nothing about the failure can be foreseen from it before the first
    // read.
    std::uint64_t GetSize() override { return kUnknownSize; }
    bool CanVerify() override { return false; }
    bool CreateVerifier(IVerifier** out) override
    {
        *out = nullptr;
        return false;
    }
    double GetProgress() override { return -1.0; }

private:
    bool failed_ = false;
};

class StateHolder final : public CInterface_Impl<ISessionTrackStructureHolder, iid::SessionTrackStructureHolder> {
public:
    explicit StateHolder(ISessionTrackStructure* state) : state_(state) {}
    // The member is copied and the copy detached, which gives the caller a reference of its own to
    // release while the holder keeps the one it has.
    ISessionTrackStructure* GetSessionTrackStructure() override { return Ref<ISessionTrackStructure>(state_).detach(); }

private:
    Ref<ISessionTrackStructure> state_;
};

// A disc to be written, declared by what the images ask: ready, its alignment, its type, its
// sessions with their state, and its free blocks. firstTrack blocks of one closed session
// (none: a blank disc).
class Target final : public orbxtest::CDRStub {
public:
    // With firstTrack 300 the model gets one session with one track of 300 blocks and
    // GetSessionCount answers 1. With 0 the model stays blank and the count is 0. The two must
    // agree, as an image can ask for either.
    Target(std::int32_t discType, std::int64_t firstTrack, bool ready = true) : type_(discType), ready_(ready)
    {
        Ref<ISessionTrackModel> state = Ref<ISessionTrackModel>::adopt(CreateBlankDiscSessionTrackModel(discType));
        // The track is appended only if the new session received index 0, the first one of a blank
        // model.
        if (firstTrack > 0 && state && state->AppendSession() == 0)
            state->AppendTrack(firstTrack, 1, -1, -1);
        sessions_ = firstTrack > 0 ? 1 : 0;
        holder_ = Ref<StateHolder>::adopt(new StateHolder(state.get()));
    }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        // The session state lives in a separate object with its own reference count, so the
        // reference is added to the holder and not to the disc. All other interfaces are left to
        // the stub.
        if (n == iid::SessionTrackStructureHolder) {
            *out = static_cast<ISessionTrackStructureHolder*>(holder_.get());
            holder_->AddRef();
            return true;
        }
        return CDRStub::QueryInterface(n, out);
    }
    bool IsAttached() override { return ready_; }
    // The tests that lay out weak streams on this disc expect their data to start at a multiple of
    // this number.
    std::int32_t GetBlockingFactor() override { return 16; }
    std::int32_t GetDiscType() override { return type_; }
    std::int32_t GetSessionCount() override { return sessions_; }
    std::int64_t GetWritableBlocks() override { return 300000; }

private:
    std::int32_t type_;
    bool ready_;
    std::int32_t sessions_;
    Ref<StateHolder> holder_;
};

// A firstTrack of 0 gives a blank disc. With ready false, IsAttached answers false, and the images
// refuse to build or lay out.
Ref<ICDR> target(std::int32_t discType, std::int64_t firstTrack, bool ready = true)
{
    return Ref<ICDR>::adopt(new Target(discType, firstTrack, ready));
}

// A CD-R whose first session's track ends so that the next track starts at 11,400 + its
// length: the CD's lead-out, lead-in and pregap lie in between.
constexpr std::int64_t kFirstTrack = 300;

// A null disc means no target: the track then starts at block 0 and has no pregap.
Ref<CISOMSDiscImage> sessioned(Owner* owner, Volume& vol, ICDR* disc = nullptr)
{
    return Ref<CISOMSDiscImage>::adopt(new CISOMSDiscImage(owner, vol.v.get(), disc));
}

// Of the arguments left null here, the seventh is the analysis of an earlier disc. The test of the
// continued disc needs it and so calls the constructor itself.
Ref<CISOMSFragmentedDiscImage> fragmented(Owner* owner, Volume& vol, const CStreamToNodeMap& map, ICDR* disc = nullptr,
                                          IImageStreamListener* listener = nullptr)
{
    return Ref<CISOMSFragmentedDiscImage>::adopt(new CISOMSFragmentedDiscImage(
        owner, vol.v.get(), map, nullptr, nullptr, disc, nullptr, listener, nullptr));
}

// The stream begins with the pregap where there is one. For a CD target the first 150 blocks are
// therefore zeros, and block 16 of the volume is block 166 of the result.
Bytes sessionBytes(CISOMSDiscImage* image)
{
    Ref<ISessionData> data = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<IBlockReadStream> s = Ref<IBlockReadStream>::adopt(data->GetStream());
    return drain(s.get(), 256);
}

// Every fragment by its address, as the writer drains the queue.
std::map<std::int64_t, Bytes> drainFragments(IFragmentedDiscImage* image, std::int32_t* answer = nullptr)
{
    std::map<std::int64_t, Bytes> out;
    // Queue 0 holds the fragments and queue 1 the verifiers. Next has to succeed before the first
    // fragment can be fetched, since it moves onto an entry and not past it.
    image->SelectQueue(0);
    std::int32_t n;
    while ((n = image->Next(-1)) == kNextAdvanced) {
        Ref<IDiscImageFragment> f = Ref<IDiscImageFragment>::adopt(image->GetCurrentFragment());
        Ref<IBlockReadStream> s = Ref<IBlockReadStream>::adopt(f->GetStream());
        // The map sorts by address, so the order in which the image hands its fragments out is
        // lost here. A second fragment with the same start would replace the first.
        out[f->GetStart()] = drain(s.get(), 256);
    }
    // The loop ends on whatever is not an advance. A caller that must tell a normal end from a
    // refusal passes answer and compares it with kNextEnded or kNextRefused.
    if (answer)
        *answer = n;
    return out;
}

// The fragments joined at their addresses into one disc image from block 0.
Bytes joined(const std::map<std::int64_t, Bytes>& fragments)
{
    Bytes disc;
    for (const auto& [start, bytes] : fragments) {
        const std::size_t at = std::size_t(start) * kBlock;
        // The buffer only grows, so a short fragment inside a longer one cannot cut it off. Growth
        // fills with zeros, which makes blocks that no fragment covers read as zeros. A fragment
        // of 7 blocks at 19 lands at byte 38,912 and brings the size to 53,248.
        if (disc.size() < at + bytes.size())
            disc.resize(at + bytes.size());
        std::memcpy(disc.data() + at, bytes.data(), bytes.size());
    }
    return disc;
}

// A file's extent and size from the root directory of the primary tree.
struct Extent {
    // Both values stay zero when the name is not found, so a check of the size fails for a missing
    // file.
    std::uint32_t lba = 0, size = 0;
};
Extent rootEntry(const Bytes& disc, std::uint64_t sessionStart, const char* name)
{
    // In ISO 9660 the primary descriptor is the 16th block after the session's start. The root's
    // directory record lies at its byte 156, which puts the root's extent at 158 and its size at
    // 166.
    const unsigned char* pvd = disc.data() + (sessionStart + 16) * kBlock;
    const std::uint32_t root = le32(pvd + 158), rootSize = le32(pvd + 166);
    for (std::uint32_t at = 0; at < rootSize;) {
        // Extents count from block 0 of the disc and not from the session, so sessionStart is not
        // added again. For the same reason disc must begin at block 0, even for a session at
        // 11,700.
        const unsigned char* r = disc.data() + std::size_t(root) * kBlock + at;
        // A directory record does not cross a block boundary, so the rest of a block may be zeros.
        // A zero length at offset 2,010 moves on to 2,048. Adding r[0] there would loop for ever.
        if (r[0] == 0) {
            at = (at / kBlock + 1) * kBlock;
            continue;
        }
        // Only the beginning of the name is compared, since the recorded one can carry a version
        // such as ";1". The first match wins, so no file in a test may have a name that begins
        // another's.
        if (std::string(reinterpret_cast<const char*>(r + 33), r[32]).rfind(name, 0) == 0)
            return {le32(r + 2), le32(r + 10)};
        at += r[0];
    }
    return {};
}

// The padding is the larger of 304 - volume and base + 16 - (volume + base) mod 16. For 1,000 and
// 150 the second is 150 + 16 - 14 = 152, for 100 and 150 it is 156 and loses to 204. Either way
// volume and padding together make a multiple of 16, as 304 is 19 times 16.
TEST(DataDiscImage, PaddingReachesTheNextMultipleOf16AndATrackOf304Blocks)
{
    struct Case {
        std::uint64_t volume, base, padding;
    } cases[] = {
        {100, 150, 204},   // 156 would make 256 blocks
        {1000, 150, 152},  // 150 + 16 - 1150 mod 16
        {160, 0, 144},     // UDF: no base
        {1002, 150, 166},  // already a multiple of 16: 16 more
        {26, 150, 278},
        {2000, 0, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CISOMSDiscImage::PaddingBlocks(c.volume, c.base), c.padding) << c.volume << " + " << c.base;
}

TEST(DataDiscImage, SessionedImageOfTheSmallTreeIsOneTrackOf304Blocks)
{
    Volume vol(kIsoJoliet);
    vol.file("README.TXT", {'h', 'e', 'l', 'l', 'o', '\n'});
    Ref<CISOMSDiscImage> image = sessioned(nullptr, vol);
    ASSERT_TRUE(image->Build());
    ASSERT_EQ(image->GetSessionCount(), 1);
    Ref<ISessionData> data = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<ISessionDescriptor> d = Ref<ISessionDescriptor>::adopt(data->GetDescriptor());
    ASSERT_EQ(d->GetTrackCount(), 1);
    EXPECT_EQ(d->GetBlockSize(), 2048);
    EXPECT_EQ(d->GetReadMode(), 4);
    EXPECT_EQ(d->GetTrackMode(0), 1);
    EXPECT_EQ(d->GetControl(0), 4);
    // The volume has 26 blocks and its padding 278, the value the padding test gives for 26 and a
    // base of 150.
    EXPECT_EQ(d->GetTrackLength(0), 304);
    EXPECT_EQ(d->GetPregap(0), 0);
    EXPECT_EQ(d->GetTrackStart(0), 0);
    EXPECT_EQ(d->GetTrackNumber(0), 1);
    EXPECT_EQ(d->GetSectorFormat(0), 8);

    const Bytes session = sessionBytes(image.get());
    // That is 304 blocks of 2,048 bytes. Without a target there is no pregap in the stream, so the
    // volume can be compared from its first byte.
    ASSERT_EQ(session.size(), 622592u);
    Ref<IReadStream> content = Ref<IReadStream>::adopt(vol.v->GetContentStream());
    ASSERT_EQ(content->GetSize(), 26 * kBlock);
    Bytes volume(26 * kBlock);
    // The stream is rewound before the read, so that the comparison does not depend on where an
    // earlier reader left it.
    ASSERT_TRUE(content->Rewind() && content->ReadExact(volume.data(), std::uint32_t(volume.size())));
    EXPECT_TRUE(std::equal(volume.begin(), volume.end(), session.begin())) << "the volume at the track's start";
    EXPECT_TRUE(std::all_of(session.begin() + volume.size(), session.end(), [](unsigned char b) { return b == 0; }));
    // The session's verifier compares the whole track.
    Ref<IDiscImageVerifier> check = Ref<IDiscImageVerifier>::adopt(image->GetVerifier(0));
    ASSERT_TRUE(check);
    EXPECT_EQ(check->GetStart(), 0);
    Ref<IVerifier> v = Ref<IVerifier>::adopt(check->GetVerifier());
    // The verifier is restarted before data is handed to it, and its size must equal the
    // session's, so the padding is compared as well as the volume.
    ASSERT_TRUE(v->Restart());
    EXPECT_EQ(v->GetSize(), session.size());
    EXPECT_TRUE(v->Verify(session.data(), session.size()));
}

TEST(DataDiscImage, AUdfVolumeGetsNoPaddingBase)
{
    Volume vol(kIsoJolietUdf201);
    vol.file("README.TXT", Bytes(6, 'u'));
    Ref<CISOMSDiscImage> image = sessioned(nullptr, vol);
    ASSERT_TRUE(image->Build());
    Ref<IReadStream> content = Ref<IReadStream>::adopt(vol.v->GetContentStream());
    const std::uint64_t v = content->GetSize() / kBlock;
    Ref<ISessionData> data = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<ISessionDescriptor> d = Ref<ISessionDescriptor>::adopt(data->GetDescriptor());
    // The length is tested against the function and then against the plain formula, so an error in
    // PaddingBlocks itself would show too. A volume of 300 blocks would give 304, and one of 304
    // would give 320, since a full multiple still gets 16 more.
    EXPECT_EQ(std::uint64_t(d->GetTrackLength(0)), v + CISOMSDiscImage::PaddingBlocks(v, 0));
    EXPECT_EQ(std::uint64_t(d->GetTrackLength(0)), std::max<std::uint64_t>(304, v + 16 - v % 16));
}

TEST(DataDiscImage, RefusalsLeaveNoSession)
{
    {
        // Without a volume there is nothing to lay out, and Build has to answer false instead of
        // using the null pointer.
        Ref<CISOMSDiscImage> none = Ref<CISOMSDiscImage>::adopt(new CISOMSDiscImage(nullptr, nullptr, nullptr));
        EXPECT_FALSE(none->Build());
    }
    {
        Volume vol(kIsoJoliet);
        vol.file("A.TXT", Bytes(10, 'a'));
        Ref<ICDR> notReady = target(1, 0, false);
        Ref<CISOMSDiscImage> image = sessioned(nullptr, vol, notReady.get());
        EXPECT_FALSE(image->Build());
        EXPECT_EQ(image->GetSessionCount(), 0);
        // The refusal comes without a finished build left behind, so the same volume remains open
        // for changes.
        EXPECT_FALSE(vol.v->IsBuilt());
    }
    {
        Volume vol(kIsoJoliet);
        vol.file("A.TXT", Bytes(10, 'a'));
        Ref<ICDR> notReady = target(1, 0, false);
        CStreamToNodeMap map;
        Ref<CISOMSFragmentedDiscImage> image = fragmented(nullptr, vol, map, notReady.get());
        EXPECT_FALSE(image->Layout());
    }
}

TEST(DataDiscImage, OwnerHearsWhenOnlyItHoldsTheImageUntilItDetaches)
{
    Owner owner;
    Volume vol(kIsoJoliet);
    vol.file("A.TXT", Bytes(10, 'a'));
    // The pointer is raw because the test steers the count by hand. The new image has one
    // reference, the creator's; AddRef makes two, and the Release back to one is what the owner
    // hears of.
    CISOMSDiscImage* image = new CISOMSDiscImage(&owner, vol.v.get(), nullptr);
    ASSERT_TRUE(image->Build());
    image->AddRef();  // the writer's
    image->Release();
    ASSERT_EQ(owner.released, std::vector<IInterface*>{image});
    // After this the same step from two references to one must stay silent, so the list still has
    // one entry. An owner that goes away before its image has to detach first.
    image->DetachOwner();
    image->AddRef();
    image->Release();
    EXPECT_EQ(owner.released.size(), 1u);
    image->Release();
    // Without its creator the image dropped the volume's build.
    EXPECT_FALSE(vol.v->IsBuilt());

    CStreamToNodeMap map;
    Volume other(kIsoJoliet);
    CISOMSFragmentedDiscImage* streamed = new CISOMSFragmentedDiscImage(&owner, other.v.get(), map, nullptr, nullptr,
                                                                       nullptr, nullptr, nullptr, nullptr);
    void* control = nullptr;
    // The query adds a reference through another interface of the same object. Releasing it there
    // brings the shared count back to one, so the notice must come whichever interface the last
    // outside user held.
    ASSERT_TRUE(streamed->QueryInterface(iid::WeakReadStreamControl, &control));
    static_cast<IWeakReadStreamControl*>(control)->Release();
    ASSERT_EQ(owner.released.size(), 2u);
    // The owner recorded an IInterface pointer, and a class with several bases can have different
    // addresses for them, so both sides are compared in that type.
    EXPECT_EQ(owner.released[1], static_cast<IInterface*>(streamed));
    streamed->DetachOwner();
    streamed->Release();
}

TEST(DataDiscImage, PostGapBufferIsZerosOfItsSize)
{
    Ref<IWeakReadStream> gap = Ref<IWeakReadStream>::adopt(new CISOMSFragmentedDiscImage::CPostGapBuffer(5000));
    EXPECT_EQ(gap->GetSize(), 5000u);
    EXPECT_DOUBLE_EQ(gap->GetProgress(), 0.0);
    // The fill value is not zero, so the check that follows proves that Read wrote the zeros.
    Bytes buffer(4096, 0xEE);
    EXPECT_EQ(gap->Read(buffer.data(), 4096), 4096u);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](unsigned char b) { return b == 0; }));
    EXPECT_FALSE(gap->IsEOF());
    // The buffer is filled again to show both ends of the short read: 5,000 - 4,096 leaves 904
    // bytes, and byte 904 must still hold the fill value.
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    EXPECT_EQ(gap->ReadSome(buffer.data(), 4096), 904u) << "only what is left";
    EXPECT_EQ(buffer[904], 0xEE);
    EXPECT_TRUE(gap->IsEOF());
    EXPECT_EQ(gap->Read(buffer.data(), 10), 0u);
    EXPECT_DOUBLE_EQ(gap->GetProgress(), 1.0);
    EXPECT_TRUE(gap->CanRewind() && gap->Rewind());
    EXPECT_EQ(gap->GetPosition(), 0u);
    // The pointer starts out as something other than null, so the last check proves that the
    // refused call cleared it. It is never followed.
    IVerifier* v = reinterpret_cast<IVerifier*>(1);
    EXPECT_FALSE(gap->CanVerify());
    EXPECT_FALSE(gap->CreateVerifier(&v));
    EXPECT_EQ(v, nullptr);
    // With size 0 the stream is at its end from the start, and its progress must be 1.0 and not
    // the result of dividing zero by zero.
    Ref<IWeakReadStream> empty = Ref<IWeakReadStream>::adopt(new CISOMSFragmentedDiscImage::CPostGapBuffer(0));
    EXPECT_TRUE(empty->IsEOF());
    EXPECT_DOUBLE_EQ(empty->GetProgress(), 1.0);
}

// Two weak streams of 5,000 and 100 bytes behind two placeholders, with or without a CD
// target, in an ISO or a UDF volume.
struct Streamed {
    Owner owner;
    Volume vol;
    Bytes first = pattern(5000), second = pattern(100, 77);
    CStreamToNodeMap map;
    Ref<CISOMSFragmentedDiscImage> image;

    Streamed(std::uint32_t flags, ICDR* disc) : vol(flags)
    {
        vol.file("README.TXT", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
        // The streams have to be in the owner before the map is filled, as the map takes their
        // pointers from there. The index of each stream and its placeholder follow the same order.
        owner.streams = {weak(first), weak(second)};
        map.Add(owner.streams[0].get(), vol.placeholder("FIRST.BIN"));
        map.Add(owner.streams[1].get(), vol.placeholder("SECOND.BIN"));
        image = fragmented(&owner, vol, map, disc);
    }
    // The image is detached and released here while the owner, the volume and the bytes still
    // exist, so nothing is reported to an owner that is being destroyed.
    ~Streamed()
    {
        image->DetachOwner();
        image.reset();
    }
};

TEST(DataDiscImage, WeakStreamsFollowEachOtherAndTheirFilesTakeTheirPlaces)
{
    for (bool cd : {false, true}) {
        SCOPED_TRACE(cd ? "a CD-R with one session" : "no target");
        Ref<ICDR> disc = cd ? target(1, kFirstTrack) : Ref<ICDR>();
        Streamed s(kIsoJoliet, disc.get());
        ASSERT_TRUE(s.image->Layout());
        const std::uint64_t a = s.image->GetSessionStart();
        // On the CD the session starts at 11,700: the 300 blocks of the first track and the 11,400
        // between two sessions. Without a target it starts at 0.
        EXPECT_EQ(a, cd ? 11400 + kFirstTrack : 0);
        EXPECT_EQ(s.image->GetPostGapBlocks(), cd ? 150u : 0u);
        EXPECT_TRUE(s.image->GetSecondImageFlag()) << "made without the continued disc's file systems";
        std::int32_t end = 0;
        const auto fragments = drainFragments(s.image.get(), &end);
        ASSERT_EQ(end, kNextEnded);
        // The joined image starts at block 0 of the disc, so on the CD it holds the blocks before
        // the new session as zeros, and the extents can be used as offsets without change.
        const Bytes disc_ = joined(fragments);
        const Extent one = rootEntry(disc_, a, "FIRST.BIN"), two = rootEntry(disc_, a, "SECOND.BIN");
        EXPECT_EQ(one.size, 5000u);
        EXPECT_EQ(two.size, 100u);
        // 5,000 bytes take three blocks of 2,048, and the second stream follows at once. Its 100
        // bytes take one block, so whatever comes next begins at two.lba + 1.
        EXPECT_EQ(two.lba, one.lba + 3);
        EXPECT_EQ(one.lba, s.image->GetDataStart());
        EXPECT_EQ(one.lba % 16, 0u);
        EXPECT_TRUE(std::equal(s.first.begin(), s.first.end(), disc_.begin() + std::ptrdiff_t(one.lba * kBlock)));
        EXPECT_TRUE(std::equal(s.second.begin(), s.second.end(), disc_.begin() + std::ptrdiff_t(two.lba * kBlock)));
        // Every extent the ISO tree records lies inside the session.
        EXPECT_GE(rootEntry(disc_, a, "README.TXT").lba, a + 16);
        // The CD's post-gap: 150 zero blocks right behind the last stream.
        ASSERT_EQ(fragments.count(std::int64_t(two.lba + 1)), cd ? 1u : 0u);
        if (cd) {
            const Bytes& gap = fragments.at(std::int64_t(two.lba + 1));
            EXPECT_EQ(gap.size(), 150 * kBlock);
            EXPECT_TRUE(std::all_of(gap.begin(), gap.end(), [](unsigned char b) { return b == 0; }));
        }
        Ref<ISessionDescriptor> d = Ref<ISessionDescriptor>::adopt(s.image->GetSessionDescriptor(0));
        EXPECT_EQ(std::uint64_t(d->GetTrackStart(0)), a);
        EXPECT_EQ(d->GetPregap(0), cd ? 150 : 0);
        EXPECT_EQ(std::uint64_t(d->GetTrackLength(0)), s.image->GetVolumeBlocks());
        // The track length counts from the session's start and takes in the post-gap but not the
        // pregap, which lies before it. Start plus length is thus the end of the last fragment.
        EXPECT_EQ(a + s.image->GetVolumeBlocks(), disc_.size() / kBlock) << "the track ends with the last fragment";
        if (cd) {
            // The gap before the track is a fragment of zeros of its own.
            ASSERT_EQ(fragments.count(std::int64_t(a - 150)), 1u);
            EXPECT_EQ(fragments.at(std::int64_t(a - 150)).size(), 150 * kBlock);
        }
    }
}

TEST(DataDiscImage, AUdfVolumeOnACdGetsNoPostGap)
{
    // The disc is a blank CD, so the session starts at block 0 and the extents are looked up from
    // there. The disc type is the same one that gives an ISO volume its 150 blocks.
    Ref<ICDR> disc = target(1, 0);
    Streamed s(kIsoJolietUdf201, disc.get());
    ASSERT_TRUE(s.image->Layout());
    EXPECT_EQ(s.image->GetPostGapBlocks(), 0u);
    const auto fragments = drainFragments(s.image.get());
    const Bytes disc_ = joined(fragments);
    const Extent two = rootEntry(disc_, 0, "SECOND.BIN");
    EXPECT_EQ(two.size, 100u);
    // Besides the count the image reports, no fragment may look like a post-gap: exactly 150
    // blocks, all zeros.
    for (const auto& [start, bytes] : fragments)
        EXPECT_FALSE(bytes.size() == 150 * kBlock && std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; }))
            << "150 zero blocks at " << start;
}

TEST(DataDiscImage, WeakStreamsAreReadInAlignedChunksOfTheirOwn)
{
    Owner owner;
    Volume vol(kIsoJoliet);
    // Five MiB are 2,560 blocks, enough for two full chunks of 1,024 and a last one of 512.
    const Bytes big = pattern(5 << 20);
    owner.streams = {weak(big)};
    CStreamToNodeMap map;
    map.Add(owner.streams[0].get(), vol.placeholder("BIG.BIN"));
    Ref<CISOMSFragmentedDiscImage> image = fragmented(&owner, vol, map);
    ASSERT_TRUE(image->Layout());
    const auto fragments = drainFragments(image.get());
    // 1,024 blocks of 32-block alignment per chunk; the last one the rest, padded.
    const auto start = std::int64_t(image->GetDataStart());
    ASSERT_EQ(fragments.count(start), 1u);
    EXPECT_EQ(fragments.at(start).size(), 1024 * kBlock);
    EXPECT_EQ(fragments.count(start + 1024), 1u);
    ASSERT_EQ(fragments.count(start + 2048), 1u);
    EXPECT_EQ(fragments.at(start + 2048).size(), (2560 - 2048) * kBlock);
    const Bytes disc = joined(fragments);
    EXPECT_TRUE(std::equal(big.begin(), big.end(), disc.begin() + start * std::int64_t(kBlock)));
    EXPECT_EQ(rootEntry(disc, 0, "BIG.BIN").size, big.size());

    // The verifiers: the volume's sections, then the weak stream's own.
    image->SelectQueue(1);
    std::vector<std::int64_t> starts;
    while (image->Next(-1) == kNextAdvanced) {
        Ref<IDiscImageVerifier> v = Ref<IDiscImageVerifier>::adopt(image->GetCurrentVerifier());
        starts.push_back(v->GetStart());
        Ref<IVerifier> check = Ref<IVerifier>::adopt(v->GetVerifier());
        ASSERT_TRUE(check->Restart());
        const std::size_t at = std::size_t(v->GetStart()) * kBlock;
        EXPECT_TRUE(check->Verify(disc.data() + at, check->GetSize())) << v->GetStart();
    }
    ASSERT_FALSE(starts.empty());
    // The last verifier starts at the stream's first block and not at its third chunk, so the
    // stream is checked from its beginning however it was cut up for reading.
    EXPECT_EQ(starts.back(), start);
}

class Listener final : public CInterface_Impl<IImageStreamListener, 0> {
public:
    explicit Listener(std::vector<bool> answers) : answers_(std::move(answers)) {}
    // Answers are used up in order, and after the last one the reply is yes: {true, false} agrees,
    // refuses, then agrees again. The two pointers are kept without a reference, so they can be
    // used only while the image lives.
    bool Accept(IFilesystemControl* filesystem, IWeakReadStreamControl* control) override
    {
        controls.push_back(control);
        filesystems.push_back(filesystem);
        const bool yes = calls < answers_.size() ? answers_[calls] : true;
        ++calls;
        return yes;
    }
    std::size_t calls = 0;
    std::vector<IWeakReadStreamControl*> controls;
    std::vector<IFilesystemControl*> filesystems;

private:
    std::vector<bool> answers_;
};

TEST(DataDiscImage, ListenerRegistersStreamsAndMayStopTheImage)
{
    Volume vol(kIsoJoliet);
    CStreamToNodeMap map;
    {
        // A refusal on the first call, made during the layout, fails the layout itself.
        Ref<Listener> no = Ref<Listener>::adopt(new Listener({false}));
        Ref<CISOMSFragmentedDiscImage> image = fragmented(nullptr, vol, map, nullptr, no.get());
        EXPECT_FALSE(image->Layout());
        EXPECT_FALSE(image->IsRereadable());
    }
    // Accepted at the layout, refused before the first chunk.
    Volume later(kIsoJoliet);
    // Two answers separate the two moments: the layout uses the first, and the first call of Next
    // meets the second and returns kNextRefused.
    Ref<Listener> once = Ref<Listener>::adopt(new Listener({true, false}));
    Ref<CISOMSFragmentedDiscImage> image = fragmented(nullptr, later, map, nullptr, once.get());
    ASSERT_TRUE(image->Layout());
    ASSERT_EQ(once->controls.size(), 1u);
    const Bytes data = pattern(3000);
    Ref<IWeakReadStream> stream = weak(data);
    // A stream can be registered only after the layout has begun, as the control first reaches the
    // listener there. It must also happen before the fragments are drained, since that is when
    // streams are read.
    Ref<IString> name = Ref<IString>::adopt(once->controls[0]->RegisterStream(stream.get(), 1.0));
    char expected[40];
    // The name carries the low 32 bits of the stream's address as eight upper-case hex digits.
    // With the prefix and the closing zero that is 24 characters, well within the buffer.
    std::snprintf(expected, sizeof expected, "weakreadstream:%08X", unsigned(reinterpret_cast<std::uintptr_t>(stream.get())));
    ASSERT_TRUE(name);
    EXPECT_STREQ(name->GetA(), expected);
    image->SelectQueue(0);
    EXPECT_EQ(image->Next(-1), kNextRefused);

    // A listener that agrees is asked at the layout and once more before the streams are
    // read, however many chunks they take.
    Volume third(kIsoJoliet);
    Ref<Listener> yes = Ref<Listener>::adopt(new Listener({}));
    Ref<CISOMSFragmentedDiscImage> agreed = fragmented(nullptr, third, map, nullptr, yes.get());
    ASSERT_TRUE(agreed->Layout());
    // Three MiB are 1,536 blocks and so take two chunks. The listener is still asked only twice in
    // all, which shows that the question is not put for each chunk.
    const Bytes big = pattern(3 << 20);
    Ref<IWeakReadStream> bigStream = weak(big);
    Ref<IString> bigName = Ref<IString>::adopt(yes->controls[0]->RegisterStream(bigStream.get(), 1.0));
    // The host adds the file that the stream fills through the volume's control.
    ASSERT_NE(yes->filesystems[0], nullptr);
    // The name returned by RegisterStream stands in for the file's source and ties the new file to
    // the registered stream, so the registration must come first.
    ASSERT_TRUE(yes->filesystems[0]->AddFile(str("/").get(), str("BIG.BIN").get(), bigName.get()));
    const Bytes disc = joined(drainFragments(agreed.get()));
    EXPECT_EQ(yes->calls, 2u);
    EXPECT_TRUE(std::equal(big.begin(), big.end(), disc.begin() + std::ptrdiff_t(agreed->GetDataStart() * kBlock)));
    const Extent placed = rootEntry(disc, 0, "BIG.BIN");
    EXPECT_EQ(placed.lba, agreed->GetDataStart());
    EXPECT_EQ(placed.size, big.size());
    EXPECT_FALSE(yes->filesystems[0]->Exists(str("/BIG.BIN").get())) << "the volume is built";
}

TEST(DataDiscImage, AFailingWeakStreamStopsTheFragments)
{
    Owner owner;
    Volume vol(kIsoJoliet);
    owner.streams = {Ref<IWeakReadStream>::adopt(new FailingWeakStream)};
    CStreamToNodeMap map;
    // The map is empty, so no file belongs to the stream; the image gets it from the owner alone
    // and still has to stop when it fails.
    Ref<CISOMSFragmentedDiscImage> image = fragmented(&owner, vol, map);
    ASSERT_TRUE(image->Layout());
    std::int32_t end = 0;
    // The 100 bytes that were read before the failure must not appear as a fragment, and the queue
    // has to answer with a refusal and not with a normal end.
    EXPECT_TRUE(drainFragments(image.get(), &end).empty());
    EXPECT_EQ(end, kNextRefused);
    EXPECT_FALSE(vol.v->IsBuilt());
    image->DetachOwner();
}

TEST(DataDiscImage, WithoutStreamsTheFragmentsAreTheVolumesSections)
{
    Volume vol(kIsoJoliet);
    vol.file("README.TXT", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    CStreamToNodeMap map;
    Ref<CISOMSFragmentedDiscImage> image = fragmented(nullptr, vol, map);
    ASSERT_TRUE(image->Layout());
    ASSERT_TRUE(vol.v->IsBuilt()) << "made at once";
    // The queue is walked by hand because the order matters here, and the helper's map would sort
    // it by address. The file data from block 19 on comes out before the descriptors at 16.
    image->SelectQueue(0);
    std::vector<std::pair<std::int64_t, std::int32_t>> kinds;
    while (image->Next(0) == kNextAdvanced) {
        Ref<IDiscImageFragment> f = Ref<IDiscImageFragment>::adopt(image->GetCurrentFragment());
        kinds.push_back({f->GetStart(), f->GetKind()});
    }
    // The descriptors are structures (3); the trees' records and the file are file data.
    const std::vector<std::pair<std::int64_t, std::int32_t>> expected{{19, 0}, {16, 3}};
    EXPECT_EQ(kinds, expected);
}

// The volume of the small tree and a file of 70,000 bytes, at the next track of a CD-R with
// one closed session: every extent counts from the disc's block 0.
TEST(DataDiscImage, TheVolumeAtASessionStartRecordsItsExtentsFromThere)
{
    Volume vol(kIsoJoliet);
    vol.file("README.TXT", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    vol.file("DATA.BIN", pattern(70000));
    Ref<ICDR> disc = target(1, kFirstTrack);
    Ref<CISOMSDiscImage> image = sessioned(nullptr, vol, disc.get());
    ASSERT_TRUE(image->Build());
    Ref<ISessionData> data = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<ISessionDescriptor> d = Ref<ISessionDescriptor>::adopt(data->GetDescriptor());
    const std::int64_t a = 11400 + kFirstTrack;
    EXPECT_EQ(d->GetTrackStart(0), a);
    EXPECT_EQ(d->GetPregap(0), 150);
    const Bytes session = sessionBytes(image.get());
    // The stream is longer than the track by the 150 blocks of pregap, which the descriptor
    // reports on its own and leaves out of the track length.
    ASSERT_EQ(session.size() / kBlock, std::size_t(150 + d->GetTrackLength(0)));
    EXPECT_TRUE(std::all_of(session.begin(), session.begin() + 150 * kBlock, [](unsigned char b) { return b == 0; }));
    // Zeros stand in front for blocks 0 to 11,549, so the session's stream begins at its own disc
    // address and every recorded extent can be used as a direct offset.
    Bytes disc_(std::size_t(a - 150) * kBlock);
    disc_.insert(disc_.end(), session.begin(), session.end());
    const unsigned char* pvd = disc_.data() + std::size_t(a + 16) * kBlock;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(pvd + 1), 5), "CD001");
    // Bytes 158 and 140 of the descriptor hold the root's extent and the location of the path
    // table. Values counted from the volume's own start would be small numbers, far below 11,716,
    // and would fail here.
    EXPECT_GT(le32(pvd + 158), std::uint32_t(a + 16)) << "the root above the descriptor";
    EXPECT_GT(le32(pvd + 140), std::uint32_t(a + 16)) << "the path table above it";
    const Extent file = rootEntry(disc_, std::uint64_t(a), "DATA.BIN");
    ASSERT_EQ(file.size, 70000u);
    EXPECT_GT(file.lba, std::uint32_t(a + 16));
    const Bytes expected = pattern(70000);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), disc_.begin() + std::ptrdiff_t(file.lba * kBlock)));
}

// A disc that holds what was dumped of its first session, for the file-system analysis.
class DumpedDisc final : public orbxtest::CDRStub {
public:
    explicit DumpedDisc(Bytes bytes) : blocks_(std::move(bytes), kBlock) {}
    // The argument is ignored: whatever is asked for, the caller gets a stream over the dumped
    // blocks, with a reference of its own.
    IBlockReadStream* CreateDiscReadStream(std::int32_t) override { return blocks_.stream().detach(); }

private:
    Blocks blocks_;
};

TEST(DataDiscImage, AContinuedDiscKeepsItsRegionsAndListsBothSessions)
{
    // Only the bytes leave the block below. The first volume and image are gone before the disc is
    // analysed, so the second session can know the first one only from its dump.
    Bytes first;
    {
        Volume vol(kIsoJoliet);
        vol.file("README.TXT", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
        vol.file("OLD.BIN", pattern(40000));
        Ref<CISOMSDiscImage> image = sessioned(nullptr, vol);
        ASSERT_TRUE(image->Build());
        first = sessionBytes(image.get());
    }
    Ref<ICDRom> disc = Ref<ICDRom>::adopt(new DumpedDisc(first));
    Ref<CFilesystemDiscInfo> info = Ref<CFilesystemDiscInfo>::adopt(new CFilesystemDiscInfo(manager().get(), nullptr));
    info->Analyze(disc.get());
    ASSERT_GT(info->GetRegionCount(), 0u);

    Volume vol(kIsoJoliet);
    vol.file("NEW.TXT", Bytes(3000, 'n'));
    CStreamToNodeMap map;
    // The analysis goes in as the seventh argument while the disc target stays null, so the place
    // of the new session comes from the dumped file systems and not from a drive.
    Ref<CISOMSFragmentedDiscImage> image = Ref<CISOMSFragmentedDiscImage>::adopt(new CISOMSFragmentedDiscImage(
        nullptr, vol.v.get(), map, nullptr, nullptr, nullptr, info.get(), nullptr, nullptr));
    ASSERT_TRUE(image->Layout());
    EXPECT_FALSE(image->GetSecondImageFlag());
    const auto fragments = drainFragments(image.get());
    // Nothing of the new session lands on what the earlier one keeps.
    for (std::uint32_t i = 0; i < info->GetRegionCount(); ++i) {
        const std::uint32_t kind = info->GetRegionKind(i);
        // Regions of these three kinds are not held to the rule, so fragments may land on them.
        // For the rest, touching is allowed: a fragment that ends at block 304 does not overlap a
        // region that starts there.
        if (kind == 1 || kind == 3 || kind == 5)
            continue;
        const std::uint64_t from = info->GetRegionStart(i), to = from + info->GetRegionLength(i);
        for (const auto& [start, bytes] : fragments) {
            const std::uint64_t end = std::uint64_t(start) + bytes.size() / kBlock;
            EXPECT_TRUE(end <= from || std::uint64_t(start) >= to)
                << "fragment " << start << "+" << bytes.size() / kBlock << " in region " << from << "-" << to;
        }
    }
    const Bytes disc_ = joined(fragments);
    const std::int64_t dif = vol.v->GetDiscInfoLocation();
    ASSERT_GT(dif, 0);
    // The location is a block number from the start of the disc. The joined fragments must reach
    // past that block, because it is read from them next.
    ASSERT_LE(std::size_t(dif + 1) * kBlock, disc_.size());
    Ref<IReadStream> file = Ref<IReadStream>::adopt(
        manager()->CreateBufferReadStream(disc_.data() + std::size_t(dif) * kBlock, std::uint32_t(kBlock), nullptr));
    std::vector<DiscInfoSession> sessions;
    ASSERT_TRUE(ReadDiscInfoFile(sessions, file.get()));
    EXPECT_EQ(sessions.size(), 2u) << "the dumped session and the new one";
    // The descriptor is looked up at block 16, where the dumped session had its own. The joined
    // image holds the new fragments alone, so the root found there is the new session's.
    EXPECT_EQ(rootEntry(disc_, 0, "NEW.TXT").size, 3000u);
}

// The dumps the Linux half judges: ORBX_DATA_DISC_OUT names the folder.
void writeSparse(const std::string& path, const std::map<std::int64_t, Bytes>& runs, std::int64_t firstBlock)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::int64_t end = 0;
    for (const auto& [start, bytes] : runs) {
        if (start < firstBlock)
            continue;
        // Zero blocks stay holes.
        for (std::size_t b = 0; b < bytes.size(); b += kBlock) {
            const unsigned char* p = bytes.data() + b;
            if (std::all_of(p, p + kBlock, [](unsigned char c) { return c == 0; }))
                continue;
            std::fseek(f, long((start - firstBlock) * std::int64_t(kBlock) + std::int64_t(b)), SEEK_SET);
            ASSERT_EQ(std::fwrite(p, 1, kBlock, f), kBlock);
        }
        // The end also counts zero blocks that were skipped, so a run that closes with padding
        // still gives the file its full length.
        end = std::max(end, (start - firstBlock) * std::int64_t(kBlock) + std::int64_t(bytes.size()));
    }
    // The last block written, so that the file has its whole length.
    std::fseek(f, long(end - 1), SEEK_SET);
    std::fputc(0, f);
    std::fclose(f);
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

TEST(DataDiscImagePair, WritesDumpsForTheIsoTools)
{
    // The folder must be set: without the variable the test fails and is not skipped, so this
    // suite has to be run on purpose. The folder must also exist, as the files are only opened for
    // writing.
    const char* out = std::getenv("ORBX_DATA_DISC_OUT");
    ASSERT_NE(out, nullptr);
    const std::string dir(out);
    const Bytes hello{'h', 'e', 'l', 'l', 'o', '\n'}, data = pattern(70000);
    // The plain files lie beside the images so that what the tools extract can be compared with
    // them byte by byte.
    writeFile(dir + "/README.TXT", hello);
    writeFile(dir + "/DATA.BIN", data);
    {
        Volume vol(kIsoJoliet);
        vol.file("README.TXT", hello);
        Ref<CISOMSDiscImage> image = sessioned(nullptr, vol);
        ASSERT_TRUE(image->Build());
        writeFile(dir + "/sessioned.iso", sessionBytes(image.get()));
    }
    {
        // The track as a reader sees it from its start at 11,700.
        Volume vol(kIsoJoliet);
        vol.file("README.TXT", hello);
        vol.file("DATA.BIN", data);
        Ref<ICDR> disc = target(1, kFirstTrack);
        Ref<CISOMSDiscImage> image = sessioned(nullptr, vol, disc.get());
        ASSERT_TRUE(image->Build());
        const Bytes session = sessionBytes(image.get());
        // The pregap is cut off, so block 16 of this file is the descriptor. Its extents still
        // count from the disc's block 0 and so point 11,700 blocks further than their place in the
        // file.
        writeFile(dir + "/at-session.iso", Bytes(session.begin() + 150 * kBlock, session.end()));
        // The whole disc from block 0: an earlier session's volume, then the new session's
        // stream from its pregap on, each at its disc address.
        Volume first(kIsoJoliet);
        first.file("README.TXT", hello);
        // This volume is built directly for block 0 and not through an image, so its content
        // stream has neither pregap nor padding.
        ASSERT_TRUE(first.face->Build(0));
        Ref<IReadStream> content = Ref<IReadStream>::adopt(first.face->GetContentStream());
        Bytes earlier(std::size_t(content->GetSize()));
        ASSERT_TRUE(content->Rewind() && content->ReadExact(earlier.data(), std::uint32_t(earlier.size())));
        // The second run starts at 11,550, because the session's stream opens with its 150 blocks
        // of pregap. Its track then begins at 11,700, the address its extents were made for.
        writeSparse(dir + "/whole-disc.img", {{0, earlier}, {11400 + kFirstTrack - 150, session}}, 0);
    }
    {
        // The fragments at their disc addresses from block 0, the first session left out.
        Ref<ICDR> disc = target(1, kFirstTrack);
        Streamed s(kIsoJoliet, disc.get());
        ASSERT_TRUE(s.image->Layout());
        writeSparse(dir + "/fragmented.img", drainFragments(s.image.get()), 0);
        writeFile(dir + "/FIRST.BIN", s.first);
        writeFile(dir + "/SECOND.BIN", s.second);
    }
}

// The image's target read from a virtual CD-R holding one closed session: the new session's
// track goes where the drive itself says the next track will be written.
class DataDiscImageOnDrive : public devtest::MmcDriveTest {
protected:
    // The drive is released before the base class tears its fixture down. The tests' own disc
    // references are locals and are already gone by now.
    void TearDown() override
    {
        if (drive)
            drive->Release();
        devtest::MmcDriveTest::TearDown();
    }
    // The text passed in is appended to the target's section, so it has to start with keys of that
    // section and may open further sections after them. A function that returns a value cannot use
    // the fatal assertions, so a failure gives an empty reference for the caller to test.
    Ref<ICDR> attach(const std::string& target)
    {
        EXPECT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nVendor=EMUDRV\n"
                             "Product=VIRTUAL RW\nImage=t0.img\n" +
                             target));
        drive = disctest::openWriterDrive(manager, kMmcWriterDriver, &context);
        if (!drive)
            return {};
        std::int32_t error = -1;
        return Ref<ICDR>::adopt(drive->CreateDisc(0, &error));
    }

    // Filled in when the drive is opened, so it can be used only after attach. The test sends its
    // own command through it, beside the disc object.
    DriverContext* context = nullptr;
    ICDWriter* drive = nullptr;
};

TEST_F(DataDiscImageOnDrive, TheNewSessionStartsAtTheDrivesNextWritableAddress)
{
    Ref<ICDR> disc = attach("Medium=CD-R\nStatus=appendable\nTracks=1\n"
                            "[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=300\n");
    ASSERT_TRUE(disc);
    ASSERT_EQ(disc->GetSessionCount(), 1);
    std::uint8_t open[34] = {};
    // This is the MMC command READ TRACK INFORMATION, asked by track number, where 0xFF means the
    // incomplete track at the end of the disc. The drive's own answer is then the measure for the
    // image.
    ASSERT_TRUE(MMCReadTrackInformation(context, 0xFF, 1, open));
    ASSERT_TRUE(open[7] & 1) << "the open track names its next writable address";
    // The address is stored with its highest byte first, unlike the little-endian fields of the
    // volume. For 11,700 the last two bytes are 2D and B4 in hex: 45 * 256 + 180. The first byte
    // is widened before its shift, so it cannot overflow an int.
    const std::int64_t next = std::int64_t(open[12]) << 24 | open[13] << 16 | open[14] << 8 | open[15];

    Volume vol(kIsoJoliet);
    vol.file("README.TXT", Bytes{'h', 'i', '\n'});
    Ref<CISOMSDiscImage> image = sessioned(nullptr, vol, disc.get());
    ASSERT_TRUE(image->Build());
    Ref<ISessionData> data = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<ISessionDescriptor> d = Ref<ISessionDescriptor>::adopt(data->GetDescriptor());
    EXPECT_EQ(d->GetTrackStart(0), next);
    // The 11,400 blocks are 6,750 of lead-out, 4,500 of lead-in and 150 of pregap, the usual
    // figures after the first session of a CD.
    EXPECT_EQ(next, 300 + 11400) << "after the first session's lead-out, the lead-in and the pregap";
    // The volume is laid out from there: its descriptor names its own start as block 16 on.
    const Bytes session = sessionBytes(image.get());
    // Block 166 of the stream, the descriptor, must be there in full before it is read, which
    // takes at least 167 blocks.
    ASSERT_GT(session.size(), (150 + 17) * kBlock);
    const unsigned char* pvd = session.data() + (150 + 16) * kBlock;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(pvd + 1), 5), "CD001");
    EXPECT_GT(le32(pvd + 158), std::uint32_t(next + 16)) << "the root directory above the descriptor";
}

} // namespace
