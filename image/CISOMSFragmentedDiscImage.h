#pragma once
// The data-disc image handed to the writer as fragments: the volume is laid out at the
// disc's next writable address, around what earlier sessions occupy, and file contents
// that can be read only once (weak streams) are placed on the disc while they are read, one
// chunk per fragment, so that the file system is built only once all their sizes are known.
// The volume's own blocks follow as sections of its one content stream.
//
// Everything runs under the base's lock: the writer asks for fragments on its own thread,
// and BeforeNextFragment reads the next chunk there.
#include "orbx/IStatusDevice.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "fs/CISOVolume.h"
#include "fs/CSectorSpaceAllocator.h"
#include "orbx/IFilesystemControl.h"
#include "orbx/IFilesystemDiscInfo.h"
#include "fs/CStreamToNodeMap.h"
#include "image/CFragmentedDiscImage_Impl.h"
#include "image/CSessionDesc_Impl.h"
#include "orbx/IImageStreamListener.h"
#include "orbx/IWeakReadStreamControl.h"
#include "orbx/IReadStreamLocatorMap.h"
#include "orbx/IWeakReadStream.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace orbx {

class IDataDiscImageOwner;
class IString;

class CISOMSFragmentedDiscImage final : public CFragmentedDiscImage_Impl {
public:
    // Zeros of a given size as a weak stream: the post-gap that follows the last file on a
    // CD. A plain count from 1.
    class CPostGapBuffer final : public CInterface_Impl<IWeakReadStream, iid::WeakReadStream> {
    public:
        explicit CPostGapBuffer(std::uint64_t bytes) : size_(bytes) {}
        // Both fill min(length, what is left) bytes with zeros.
        std::uint32_t Read(void* buffer, std::uint32_t length) override;
        std::uint32_t ReadSome(void* buffer, std::uint32_t length) override { return Read(buffer, length); }
        bool IsEOF() override { return position_ >= size_; }
        bool HasFailed() override { return false; }
        std::uint64_t GetPosition() override { return position_; }
        bool CanRewind() override { return true; }
        bool Rewind() override
        {
            position_ = 0;
            return true;
        }
        std::uint64_t GetSize() override { return size_; }
        bool CanVerify() override { return false; }
        bool CreateVerifier(IVerifier** out) override;
        // 1.0 for no bytes, as every empty weak stream.
        double GetProgress() override { return size_ ? double(position_) / double(size_) : 1.0; }

    private:
        std::uint64_t size_;
        std::uint64_t position_ = 0;
    };

    // The owner is not counted; everything else is, and may be null but the volume. The map
    // is copied. locatorMap and baseDiscLocator are what the volume's file-system control
    // resolves sources with.
    CISOMSFragmentedDiscImage(IDataDiscImageOwner* owner, CISOVolume* volume, const CStreamToNodeMap& streamToNodes,
                              IReadStreamLocatorMap* locatorMap, IString* baseDiscLocator, ICDR* target,
                              IFilesystemDiscInfo* continuedDisc, IImageStreamListener* listener, IStatusDevice* sd);

    // 0, 84, 158 and 174 (the weak-stream control).
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;
    // At 1 with the owner attached, the owner hears that only it holds the image.
    std::int32_t Release() override;

    // Places the volume and the weak streams; without streams and listener the fragments
    // are all made here. False without a volume, with a target that is not ready or takes
    // no further track, on the listener's refusal, and when the volume does not build.
    bool Layout();
    void DetachOwner();
    // Appends the stream; its name comes back with one reference.
    IString* RegisterStream(IWeakReadStream* stream, double weight);

    // What the layout found, for the creator's questions and the tests.
    std::uint64_t GetSessionStart() const { return sessionStart_; }
    std::uint64_t GetDataStart() const { return dataStart_; }
    std::uint64_t GetPostGapBlocks() const { return postGap_; }
    std::uint64_t GetVolumeBlocks() const { return volumeBlocks_; }

protected:
    ~CISOMSFragmentedDiscImage() override;

    // The next chunk of the current weak stream becomes a fragment; after the last one the
    // volume's fragments are made and the queue ends. False on the listener's refusal (it is
    // asked before the first chunk), a failed stream or volume build.
    bool BeforeNextFragment() override;
    // Once the fragments are complete: a verifier per weak stream that can make one, then
    // the end of the queue.
    bool BeforeNextVerifier() override;

private:
    class CControl final : public IWeakReadStreamControl {
    public:
        explicit CControl(CISOMSFragmentedDiscImage& image) : image_(image) {}
        std::int32_t AddRef() override { return image_.AddRef(); }
        std::int32_t Release() override { return image_.Release(); }
        bool QueryInterface(std::int32_t n, void** out) override { return image_.QueryInterface(n, out); }
        IString* RegisterStream(IWeakReadStream* stream, double weight) override
        {
            return image_.RegisterStream(stream, weight);
        }

    private:
        CISOMSFragmentedDiscImage& image_;
    };

    struct WeakStream {
        Ref<IWeakReadStream> stream;
        double weight;
        std::uint64_t address = 0;  // first block on the disc
        std::uint64_t size = 0;     // bytes read so far; the whole size once at its end
    };

    bool listenerAccepts();
    bool reserveEarlierSpace();
    bool readNextChunk(bool& madeFragment);
    bool makeVolumeFragments();
    void addFragment(std::uint64_t address, IBlockReadStream* blocks, std::int32_t kind, double weight);
    bool addVolumeSection(IReadStream* content, std::uint64_t start, std::uint64_t length, std::int32_t kind);
    void setSessionLength(std::uint64_t blocks);

    CControl control_{*this};
    IDataDiscImageOwner* owner_;
    Ref<CISOVolume> volume_;
    CStreamToNodeMap streamToNodes_;
    Ref<IReadStreamLocatorMap> locatorMap_;
    Ref<IString> baseDiscLocator_;
    Ref<ICDR> target_;
    Ref<IFilesystemDiscInfo> continuedDisc_;
    Ref<IImageStreamListener> listener_;
    Ref<IStatusDevice> status_;
    Ref<IFilesystemControl> filesystemControl_;
    Ref<CSessionDesc_Impl> descriptor_;
    CSectorSpaceAllocator space_;

    std::uint64_t alignment_ = 32;
    std::uint64_t sessionStart_ = 0;
    std::uint64_t gap_ = 0;
    std::int32_t mode_ = 1;
    std::uint64_t dataStart_ = 0;
    std::uint64_t postGap_ = 0;
    std::uint64_t volumeBlocks_ = 0;
    std::uint64_t areaTotal_ = 0;
    std::vector<WeakStream> weakStreams_;
    std::size_t current_ = 0;
    bool entryOpen_ = false;          // the current entry has its address
    std::uint64_t firstAddress_ = 0;  // where the first weak stream goes
    // Guards the weak-stream list, which the host may add to from its own thread; taken
    // inside the base's lock, never around it.
    std::recursive_mutex lock_;
    bool readingStarted_ = false;
    bool fragmentsDone_ = false;
    bool verifiersDone_ = false;
};

} // namespace orbx
