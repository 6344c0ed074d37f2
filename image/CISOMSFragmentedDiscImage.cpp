/*
 * Places a data volume and its read-once streams on the disc and hands them out piece by piece.
 * Layout has to run first: it fixes the addresses, queues the streams and adds the session
 * descriptor, and until then BeforeNextFragment has nothing to do. Later calls of
 * BeforeNextFragment turn the queued streams into fragments held in memory. Once the streams are
 * used up, their final addresses and sizes go into the volume, which is then built and cut into
 * sections. BeforeNextVerifier waits for that moment. The stream list, the index of the current
 * stream and the done flags carry the state from one step to the next.
 */
#include "image/CISOMSFragmentedDiscImage.h"

#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "disc/SectorFormat.h"
#include "fs/CVolumeFilesystem.h"
#include "image/CDiscImageFragment_Impl.h"
#include "image/CDiscImageVerifier_Impl.h"
#include "image/DataDiscTarget.h"
#include "image/IDataDiscImageOwner.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"
#include "orbx/IVerifier.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orbx {

namespace {

constexpr std::uint64_t kBlockSize = 2048;
constexpr std::uint64_t kDefaultAlignment = 32;
constexpr std::uint64_t kCDPostGap = 150;
// The volume keeps its system area, descriptor set and the UDF anchor at 256 in front of
// the data; a free run must be longer than the alignment and this much to take the data.
constexpr std::uint64_t kVolumeStartArea = 257;
constexpr std::uint64_t kDataStartSlack = 256;
// Chunks of a weak stream are this many alignment units, less what the first is misaligned.
constexpr std::uint64_t kChunkAlignments = 32;
constexpr std::int32_t kFileDataFragment = 0;
constexpr std::int32_t kStructureFragment = 3;

// A value already on a multiple stays where it is: with 32, 256 gives 256 and 257 gives 288.
std::uint64_t roundUp(std::uint64_t value, std::uint64_t multiple) { return (value + multiple - 1) / multiple * multiple; }
// A started block counts as a whole one: 0 bytes take 0 blocks, 2048 take 1 and 2049 take 2.
std::uint64_t blocksOf(std::uint64_t bytes) { return (bytes + kBlockSize - 1) / kBlockSize; }
// The allocator takes signed 32-bit sectors, so a larger address is capped at INT32_MAX and cannot
// turn negative.
std::int32_t sector(std::uint64_t value) { return std::int32_t(std::min<std::uint64_t>(value, INT32_MAX)); }

} // namespace

std::uint32_t CISOMSFragmentedDiscImage::CPostGapBuffer::Read(void* buffer, std::uint32_t length)
{
    // The inner min keeps the subtraction from wrapping below zero, and the outer one keeps the
    // result within the 32 bits of length. At the end n is 0 and nothing is written.
    const auto n = std::uint32_t(std::min<std::uint64_t>(length, size_ - std::min(position_, size_)));
    std::memset(buffer, 0, n);
    position_ += n;
    return n;
}

// CanVerify says no, so BeforeNextVerifier passes this stream over without getting here.
bool CISOMSFragmentedDiscImage::CPostGapBuffer::CreateVerifier(IVerifier** out)
{
    *out = nullptr;
    return false;
}

// The members are set up in the order the class declares them, and space_ relies on that: it takes
// its manager from volume_ and its device from status_, both of which come earlier. Without a
// status device the default one is adopted, so status_ takes over that reference.
CISOMSFragmentedDiscImage::CISOMSFragmentedDiscImage(IDataDiscImageOwner* owner, CISOVolume* volume,
                                                     const CStreamToNodeMap& streamToNodes,
                                                     IReadStreamLocatorMap* locatorMap, IString* baseDiscLocator,
                                                     ICDR* target, IFilesystemDiscInfo* continuedDisc,
                                                     IImageStreamListener* listener, IStatusDevice* sd)
    : owner_(owner), volume_(volume), streamToNodes_(streamToNodes), locatorMap_(locatorMap),
      baseDiscLocator_(baseDiscLocator), target_(target), continuedDisc_(continuedDisc), listener_(listener),
      status_(sd ? Ref<IStatusDevice>(sd) : Ref<IStatusDevice>::adopt(ORBX_GetDefaultStatusDevice())),
      space_(volume ? volume->manager() : nullptr, status_.get())
{
    // Chunks live in memory until written; a listener's host may also hand streams that
    // cannot be read a second time.
    SetReleaseConsumedFragments(true);
    if (listener_)
        SetRereadable(false);
    SetSecondImageFlag(!continuedDisc_);
}

CISOMSFragmentedDiscImage::~CISOMSFragmentedDiscImage()
{
    // With the owner still attached, the owner unbuilds the volume itself when it lets the image
    // go. A detached image has nobody to do that, so it does it here.
    if (!owner_ && volume_)
        volume_->Unbuild();
}

bool CISOMSFragmentedDiscImage::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    // The control has no count of its own; its AddRef and Release go to the image. Whoever holds
    // the control therefore keeps the whole image alive.
    if (interfaceNumber == iid::WeakReadStreamControl) {
        *out = static_cast<IWeakReadStreamControl*>(&control_);
        AddRef();
        return true;
    }
    return CFragmentedDiscImage_Impl::QueryInterface(interfaceNumber, out);
}

std::int32_t CISOMSFragmentedDiscImage::Release()
{
    // The count is kept in a local because the owner's answer is to drop its own reference, which
    // runs Release again, down to 0, inside this call. The object may be gone when the callback
    // returns, so no member may be touched after it. At 0 the test stops before it reads owner_.
    const std::int32_t left = CFragmentedDiscImage_Impl::Release();
    if (left == 1 && owner_)
        owner_->OnImageReleased(this);
    return left;
}

void CISOMSFragmentedDiscImage::DetachOwner()
{
    std::lock_guard<std::recursive_mutex> g(lock_);
    owner_ = nullptr;
}

IString* CISOMSFragmentedDiscImage::RegisterStream(IWeakReadStream* stream, double weight)
{
    // The stream goes to the end of the queue and is not compared with those already there, so one
    // registered twice is also read twice. It has to come before the last stream has been read, as
    // the volume is built right after that.
    if (!stream || !volume_)
        return nullptr;
    std::lock_guard<std::recursive_mutex> g(lock_);
    weakStreams_.push_back({Ref<IWeakReadStream>(stream), weight});
    char name[40];
    // The name is the stream's address in upper-case hex with at least 8 digits: 0x1A2B3C becomes
    // weakreadstream:001A2B3C. Prefix, 16 digits and the final null take 32 of the 40 characters.
    std::snprintf(name, sizeof name, "weakreadstream:%08" PRIXPTR, reinterpret_cast<std::uintptr_t>(stream));
    return volume_->manager()->CreateString(name, -1);
}

bool CISOMSFragmentedDiscImage::listenerAccepts()
{
    // Without a listener the answer is yes. Layout and the first BeforeNextFragment both ask, and
    // both times the listener may register more streams through the control it is given.
    return !listener_ || listener_->Accept(filesystemControl_.get(), &control_);
}

void CISOMSFragmentedDiscImage::addFragment(std::uint64_t address, IBlockReadStream* blocks, std::int32_t kind,
                                            double weight)
{
    Ref<IDiscImageFragment> fragment =
        Ref<IDiscImageFragment>::adopt(new CDiscImageFragment_Impl(std::int64_t(address), blocks, kind, weight));
    AddFragment(fragment.get());
}

bool CISOMSFragmentedDiscImage::reserveEarlierSpace()
{
    // Reservations outside the allocator's area fail, which is what they should do there.
    if (sessionStart_ > 0)
        space_.Reserve(0, sector(sessionStart_), CSectorSpaceAllocator::ReservedSpace);
    // With a session start of 0 this takes blocks 0 to 256, so the first free block is 257.
    space_.Reserve(sector(sessionStart_), sector(kVolumeStartArea), CSectorSpaceAllocator::ReservedSpace);
    if (continuedDisc_) {
        // The earlier sessions' own structures stay; the anchor, the recognition sequence and
        // the metadata extents the new volume may take over.
        for (std::uint32_t i = 0; i < continuedDisc_->GetRegionCount(); ++i) {
            const std::uint32_t kind = continuedDisc_->GetRegionKind(i);
            if (kind != 1 && kind != 3 && kind != 5)
                space_.Reserve(sector(continuedDisc_->GetRegionStart(i)), sector(continuedDisc_->GetRegionLength(i)),
                               CSectorSpaceAllocator::ReservedSpace);
        }
    }
    for (std::int32_t i = 0; i < space_.GetFreeExtentCount(); ++i) {
        const std::int32_t length = space_.GetFreeExtentLength(i);
        // A negative length passes without a size check. Otherwise the run has to survive the
        // rounding below: with an alignment of 32 it has at least 289 blocks, loses at most 31 of
        // them and keeps 258 or more.
        if (length < 0 || std::uint64_t(length) > alignment_ + kDataStartSlack) {
            dataStart_ = roundUp(std::uint64_t(space_.GetFreeExtentStart(i)), alignment_);
            return true;
        }
    }
    return false;
}

bool CISOMSFragmentedDiscImage::Layout()
{
    // The descriptor doubles as the mark that the layout is done, so a second call fails and adds
    // no second session.
    if (!volume_ || descriptor_)
        return false;
    const std::uint32_t udf = volume_->GetUDFRevision();
    postGap_ = target_ && IsCDTarget(target_.get()) && !udf ? kCDPostGap : 0;
    space_.Init(std::int32_t(kBlockSize), 0, -1);
    std::uint32_t alignment = kDefaultAlignment;
    if (target_) {
        DataDiscTrackPlace place;
        if (!FindDataDiscTrackPlace(target_.get(), alignment, place))
            return false;
        mode_ = place.mode;
        gap_ = std::uint64_t(place.gap);
        sessionStart_ = std::uint64_t(place.start);
        if (gap_) {
            Ref<IBlockReadStream> zeros =
                Ref<IBlockReadStream>::adopt(volume_->manager()->CreateNullBlockStream(kBlockSize, gap_, status_.get()));
            if (!zeros)
                return false;
            // The gap's zeros lie directly in front of the session start and are the first
            // fragment added.
            addFragment(sessionStart_ - gap_, zeros.get(), kFileDataFragment, 0.0);
        }
        // For a fresh disc the allocator's area begins at the session start. When a disc is
        // continued, the area set above stays, counted from block 0, because the regions of the
        // earlier sessions are reserved in it.
        if (!continuedDisc_) {
            const std::uint64_t capacity = DataDiscTargetCapacity(target_.get());
            space_.Init(std::int32_t(kBlockSize), sector(sessionStart_), capacity ? sector(capacity) : -1);
        }
    }
    if (udf >= kUdfAlignedRevision)
        alignment = std::max(alignment, kUdfMinAlignment);
    alignment_ = alignment;

    // The volume begins at the session start: its base sector and every extent count from
    // there, and its start sector is an offset from it.
    volume_->SetBaseSector(std::uint32_t(sessionStart_));
    // A provisional value; the real offset follows once reserveEarlierSpace has found the data
    // start.
    volume_->SetStartSector(0);
    volume_->SetContinuedDiscInfo(continuedDisc_.get());
    volume_->SetAlignment(alignment);
    if (!reserveEarlierSpace())
        return false;
    // The data start is aligned on the disc, not within the session. With a session start of 11400
    // and an alignment of 32, the first free block is 11657, the data start is 11680 and the
    // offset passed here is 280.
    volume_->SetStartSector(std::int32_t(dataStart_ - sessionStart_));

    if (listener_) {
        // The map it registers weak-stream files in is the image's own copy.
        filesystemControl_ = Ref<IFilesystemControl>::adopt(CreateVolumeFilesystem(
            status_.get(), baseDiscLocator_.get(), volume_.get(), locatorMap_.get(), &streamToNodes_,
            owner_ ? owner_->GetFreeSpaceInBytes() : ~std::uint64_t(0)));
        if (!filesystemControl_)
            return false;
    }
    // The owner's streams are queued before the listener is asked, so those it registers while it
    // answers come behind them.
    if (owner_)
        for (std::int32_t i = 0; i < owner_->GetWeakStreamCount(); ++i)
            weakStreams_.push_back({Ref<IWeakReadStream>(owner_->GetWeakStream(i)), owner_->GetWeakStreamWeight(i)});
    if (!listenerAccepts())
        return false;
    // The post-gap goes through the same queue as the files, as 307200 zero bytes behind what is
    // registered by now. The name is of no use here and is adopted only so that its reference is
    // released.
    if (postGap_) {
        Ref<IWeakReadStream> zeros = Ref<IWeakReadStream>::adopt(new CPostGapBuffer(postGap_ * kBlockSize));
        Ref<IString> name = Ref<IString>::adopt(RegisterStream(zeros.get(), 0.0));
    }

    descriptor_ = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl());
    descriptor_->SetTrackCount(1);
    descriptor_->SetReadMode(read_mode::UserData);
    descriptor_->SetBlockSize(std::int32_t(kBlockSize));
    descriptor_->SetLeadInLength(0);
    descriptor_->SetTrackMode(0, mode_);
    descriptor_->SetControl(0, 4);
    // The length is not known before the volume is built; setSessionLength puts it in later.
    descriptor_->SetTrackLength(0, 0);
    descriptor_->SetPregap(0, std::int32_t(gap_));
    descriptor_->SetTrackStart(0, std::int32_t(sessionStart_));
    descriptor_->SetTrackNumber(0, 1);
    descriptor_->SetSectorFormat(0, sector_format::Mode1);
    AddSessionDescriptor(descriptor_.get());

    const std::int32_t lastFree = space_.GetFreeExtentCount() - 1;
    // The streams' sizes are still unknown, so they start in the last free extent and not in a gap
    // they might outgrow, and never before the data start. If that extent begins at 257 and the
    // data start is 288, the first stream goes to 288.
    firstAddress_ = std::max<std::uint64_t>(lastFree >= 0 ? std::uint64_t(space_.GetFreeExtentStart(lastFree)) : 0,
                                            dataStart_);
    // A CD post-gap counts as a stream here. With one queued, the volume is built only when the
    // writer has asked for the fragments before it.
    if (weakStreams_.empty() && !listener_)
        return makeVolumeFragments();
    return true;
}

bool CISOMSFragmentedDiscImage::readNextChunk(bool& madeFragment)
{
    WeakStream& e = weakStreams_[current_];
    if (!entryOpen_) {
        // Each stream starts on the block after the one before it, whose size is final by now. A
        // stream at 288 with 5000 bytes takes 3 blocks, so the next begins at 291. An empty stream
        // gives its address on to its successor.
        e.address = current_ == 0 ? firstAddress_
                                  : weakStreams_[current_ - 1].address + blocksOf(weakStreams_[current_ - 1].size);
        e.size = 0;
        entryOpen_ = true;
    }
    // The division is exact: only a full chunk, which is a whole number of blocks, is followed by
    // another one of the same stream.
    const std::uint64_t at = e.address + e.size / kBlockSize;
    // The first chunk is shortened so that the later ones begin aligned. With an alignment of 32,
    // a stream at 291 reads 1021 blocks first and goes on at 1312, which is 41 times 32; from
    // there a chunk has 1024 blocks.
    const std::uint64_t bytes = (kChunkAlignments * alignment_ - at % alignment_) * kBlockSize;
    const double progressBase = e.stream->GetProgress();
    void* chunk = bytes <= UINT32_MAX ? std::malloc(std::size_t(bytes)) : nullptr;
    if (!chunk)
        return false;
    const std::uint32_t n = e.stream->IsEOF() ? 0 : e.stream->Read(chunk, std::uint32_t(bytes));
    // Asked before the count is used, since a failed read that returns few bytes would otherwise
    // pass for the end of the stream.
    if (e.stream->HasFailed()) {
        std::free(chunk);
        return false;
    }
    // A short read ends the stream, so Read has to fill the whole chunk as long as there is data.
    const bool atEnd = n < bytes || e.stream->IsEOF();
    if (n == 0) {
        std::free(chunk);
    } else {
        // The last block is filled up with zeros: 5000 bytes become 6144, the last 1144 of them
        // zero. The entry's size still grows by the 5000 real bytes, which is what the files are
        // given later.
        const auto filled = std::uint32_t(blocksOf(n) * kBlockSize);
        std::memset(static_cast<std::uint8_t*>(chunk) + n, 0, filled - n);
        const double progress = e.stream->GetProgress();
        // The chunk's weight is its share of the stream's progress times the stream's weight: from
        // 0.25 to 0.5 with a weight of 0.4 gives 0.1. A negative progress on either side gives 0.
        const double weight = progressBase >= 0 && progress >= 0 ? (progress - progressBase) * e.weight : 0.0;
        IManager* manager = volume_->manager();
        // The chunk passes to the memory stream once that exists; only when it could not be made
        // is the chunk freed here.
        Ref<IReadStream> memory = Ref<IReadStream>::adopt(manager->CreateBufferReadStream2(chunk, filled, 1, status_.get()));
        if (!memory) {
            std::free(chunk);
            return false;
        }
        Ref<IBlockReadStream> blocks =
            Ref<IBlockReadStream>::adopt(manager->CreateNormal2BlockStream(memory.get(), kBlockSize, status_.get()));
        if (!blocks)
            return false;
        addFragment(at, blocks.get(), kFileDataFragment, weight);
        e.size += n;
        madeFragment = true;
    }
    // Closing the entry makes the next call work out the following stream's address from this
    // one's final size.
    if (atEnd) {
        ++current_;
        entryOpen_ = false;
    }
    return true;
}

bool CISOMSFragmentedDiscImage::BeforeNextFragment()
{
    // The mutex has to be recursive: the listener is asked with it held and may call
    // RegisterStream on the same thread, which takes it again.
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (fragmentsDone_ || !descriptor_)
        return true;
    // The listener says yes once more before the streams are read, not before every chunk.
    if (!readingStarted_) {
        if (!listenerAccepts())
            return false;
        readingStarted_ = true;
    }
    // An empty stream makes no fragment, so the loop goes on to the next one. The size is read
    // anew on each pass, and streams added in the meantime are still picked up.
    while (current_ < weakStreams_.size()) {
        bool made = false;
        if (!readNextChunk(made))
            return false;
        if (made)
            return true;
    }
    return makeVolumeFragments();
}

bool CISOMSFragmentedDiscImage::addVolumeSection(IReadStream* content, std::uint64_t start, std::uint64_t length,
                                                 std::int32_t kind)
{
    IManager* manager = volume_->manager();
    const double weight = areaTotal_ ? double(length) / double(areaTotal_) : 0.0;
    // The content stream begins at the session start while extents carry disc addresses. With a
    // session start of 11400, an extent at 11680 is found 280 blocks, or 573440 bytes, into the
    // stream.
    const std::uint64_t offset = (start - sessionStart_) * kBlockSize;
    auto section = [&] {
        Ref<IReadStream> bytes = Ref<IReadStream>::adopt(
            manager->CreateSectionedReadStream(content, offset, length * kBlockSize, status_.get()));
        return bytes ? Ref<IBlockReadStream>::adopt(manager->CreateNormal2BlockStream(bytes.get(), kBlockSize, status_.get()))
                     : Ref<IBlockReadStream>();
    };
    // The verifier reads a section of its own: the written fragment may be dropped first.
    Ref<IBlockReadStream> written = section(), compared = section();
    if (!written || !compared)
        return false;
    addFragment(start, written.get(), kind, weight);
    Ref<IDiscImageVerifier> verifier = Ref<IDiscImageVerifier>::adopt(new CDiscImageVerifier_Impl(
        std::int64_t(start), compared.get(), read_mode::UserData, weight, status_.get()));
    AddVerifier(verifier.get());
    return true;
}

void CISOMSFragmentedDiscImage::setSessionLength(std::uint64_t blocks)
{
    // The descriptor is replaced, not changed, so anyone holding the earlier object sees no change
    // in it.
    Ref<CSessionDesc_Impl> copy = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl(static_cast<ISessionDescriptor&>(*descriptor_)));
    copy->SetTrackLength(0, std::int32_t(blocks));
    descriptor_ = copy;
    SetSessionDescriptor(0, copy.get());
}

bool CISOMSFragmentedDiscImage::makeVolumeFragments()
{
    // All that is known of the streams has to reach the volume before Build: the blocks they
    // occupy, and the sector and size of the files fed by them. Several files may share one stream
    // and then point to the same sector. An empty stream takes no extent, but its files still get
    // their sector and a size of 0.
    std::uint64_t highest = 0;
    for (const WeakStream& e : weakStreams_) {
        const std::uint64_t length = blocksOf(e.size);
        if (length)
            volume_->AddExtent(std::uint32_t(e.address), std::uint32_t(length));
        if (const CStreamToNodeMap::Files* files = streamToNodes_.Find(e.stream.get()))
            for (const Ref<CISOFile>& f : *files) {
                f->SetPresetSector(std::int32_t(e.address), true);
                f->SetZeroData(e.size);
            }
        highest = std::max(highest, e.address + length);
    }
    // From this UDF revision on the volume's start is moved behind the last stream, to the next
    // aligned block, unless it already lies there.
    if (volume_->GetUDFRevision() >= kUdfAlignedRevision) {
        const std::uint64_t end = roundUp(highest, alignment_);
        if (sessionStart_ + volume_->GetStartSector() < end)
            volume_->SetStartSector(std::int32_t(end - sessionStart_));
    }
    if (!volume_->Build(0))
        return false;
    Ref<IReadStream> content = Ref<IReadStream>::adopt(volume_->GetContentStream());
    if (!content)
        return false;
    // The total over both lists has to stand before the first section is added, because each
    // section's weight is its share of it.
    areaTotal_ = 0;
    for (std::uint32_t list = 0; list < 2; ++list)
        for (std::uint32_t i = 0; i < volume_->GetAreaExtentCount(list); ++i)
            areaTotal_ += volume_->GetAreaExtentLength(list, i);
    for (std::uint32_t i = 0; i < volume_->GetAreaExtentCount(0); ++i)
        if (!addVolumeSection(content.get(), volume_->GetAreaExtentStart(0, i), volume_->GetAreaExtentLength(0, i),
                              kFileDataFragment))
            return false;
    volumeBlocks_ = content->GetSize() / kBlockSize;
    for (std::uint32_t i = 0; i < volume_->GetAreaExtentCount(1); ++i)
        if (!addVolumeSection(content.get(), volume_->GetAreaExtentStart(1, i), volume_->GetAreaExtentLength(1, i),
                              kStructureFragment))
            return false;
    // The descriptor gets its length before the queue is closed, and the flag is set last: after a
    // failure further up, BeforeNextVerifier still sees the fragments as incomplete.
    setSessionLength(volumeBlocks_);
    EndFragments();
    fragmentsDone_ = true;
    return true;
}

bool CISOMSFragmentedDiscImage::BeforeNextVerifier()
{
    std::lock_guard<std::recursive_mutex> g(lock_);
    // The weak streams' verifiers need their places, which the fragments give.
    if (verifiersDone_ || !fragmentsDone_)
        return true;
    for (const WeakStream& e : weakStreams_) {
        if (!e.stream->CanVerify())
            continue;
        IVerifier* raw = nullptr;
        // False ends the whole pass with a failure, unlike a true answer that comes with no
        // verifier.
        if (!e.stream->CreateVerifier(&raw))
            return false;
        Ref<IVerifier> verifier = Ref<IVerifier>::adopt(raw);
        // A stream that could not make its verifier after all is written unchecked.
        if (!verifier)
            continue;
        // The stream's blocks are measured against the volume's area total. Without a total the
        // weight falls back to one block's share of the volume, and to 0 when that is empty too.
        const double weight = areaTotal_ ? double(blocksOf(e.size)) / double(areaTotal_)
                                         : volumeBlocks_ ? 1.0 / double(volumeBlocks_) : 0.0;
        Ref<IDiscImageVerifier> entry = Ref<IDiscImageVerifier>::adopt(
            new CDiscImageVerifier_Impl(std::int64_t(e.address), verifier.get(), read_mode::UserData, weight));
        AddVerifier(entry.get());
    }
    EndVerifiers();
    verifiersDone_ = true;
    return true;
}

} // namespace orbx
