#pragma once
// Writes the fragments of a read-ahead image into one byte store in which every block sits at
// its address x block size, whatever order the fragments come in: a fragment beyond the end
// grows the store first, a later one fills the bytes below it, and one that covers bytes
// already written overwrites them. Where the bytes go is the subclass's.
//
// Two threads work during Run: the calling thread runs the image's fill loop and nothing
// else, and a worker takes the fragments, writes them and sends the progress, the abort
// message and the result. The image synchronises the two.
#include "orbx/Ref.h"

#include <cstdint>

namespace orbx {

class IBufferingFragmentedDiscImage;
class IStatusDevice;

class CReorderingFragmentedDiscImageWriteHelper {
public:
    // Blocks that one write moves.
    static constexpr std::int64_t kPieceBlocks = 64;

    // Takes references on both; the block size is that of the image's session 0.
    CReorderingFragmentedDiscImageWriteHelper(IBufferingFragmentedDiscImage* source, IStatusDevice* sd);
    virtual ~CReorderingFragmentedDiscImageWriteHelper();
    CReorderingFragmentedDiscImageWriteHelper(const CReorderingFragmentedDiscImageWriteHelper&) = delete;
    CReorderingFragmentedDiscImageWriteHelper& operator=(const CReorderingFragmentedDiscImageWriteHelper&) = delete;

    // Writes every fragment of the image into the store; called once, on a freshly made
    // read-ahead image, whose filling is stopped afterwards. False when the fragment queue
    // cannot start, a fragment cannot be read or stored, the user aborts (-56 on the
    // worker), the queue ends otherwise than at its end, or the fill loop fails.
    bool Run();

protected:
    // Byte positions are block addresses x block size. They are signed: a fragment may begin
    // below what the store can hold, and the store refuses it then.

    // The store reaches at least end.
    virtual bool EnsureSize(std::int64_t end) = 0;
    // The next Write goes to position.
    virtual bool Seek(std::int64_t position) = 0;
    // Writes length bytes at the write position, which moves on.
    virtual bool Write(const void* data, std::uint64_t length) = 0;

    std::int64_t blockSize() const { return blockSize_; }

private:
    // The worker's whole work.
    void WriteFragments();
    static unsigned __stdcall workerMain(void* self);

    Ref<IBufferingFragmentedDiscImage> source_;
    std::int64_t blockSize_ = 0;
    Ref<IStatusDevice> statusDevice_;
    // Written by the worker, read after the join.
    bool result_ = false;
};

} // namespace orbx
