#pragma once
// A named, nested part of a volume under construction ("VOLUME", "ANCHOR256", "MAINDATA", the
// partitions and their parts, as the callers name them). Writers put a region's contents into
// its own buffers in region-relative blocks and leave the placing to the regions: LayOut of
// the root sorts and places everything below it, each child mapped into its parent's buffer,
// so that the root's buffer shows the whole volume. Callbacks run once the layout is final
// to fill in blocks that need final addresses.
//
// Each region has two buffers: the main one (its contents, its children mapped in) and the
// second one, whose used blocks are mapped into the main one at the same block numbers when
// the region is laid out. A windowed region's buffers are windows onto its parent's, so its
// blocks land straight at their place in the parent.
//
// Regions are plain objects owned by their parent (the root by its creator); a tree is used
// by one thread. Nothing is undone on failure: regions placed before it stay placed.
#include "fs/IBlockBuffer.h"
#include "fs/IBlockSink.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fs {

class CLayoutRegion {
public:
    using Callback = void (*)(CLayoutRegion* region, std::uint64_t first, std::uint64_t second, void* context,
                              std::uint32_t extra);

    // Flag bits. The flag byte that the callers give is shifted left by 2, so its bit 1
    // becomes Placed: a region whose blocks are never mapped into the parent.
    enum Flags : std::uint32_t { LengthFixed = 1, StartFixed = 2, Placed = 8 };

    // Buffers of every region cover this many blocks from 0.
    static constexpr std::uint64_t kBufferBlocks = 0x8FFFFFFF;
    static constexpr std::int32_t kWindowPriority = 0xFFFFFFF;

    // The root: the name is the caller's literal and is not copied.
    CLayoutRegion(const char* name, std::uint64_t blockSize);
    ~CLayoutRegion();
    CLayoutRegion(const CLayoutRegion&) = delete;
    CLayoutRegion& operator=(const CLayoutRegion&) = delete;

    // A last child with buffers of its own; among siblings higher priorities are placed first.
    CLayoutRegion* AddChild(const char* name, std::uint8_t flagByte, std::int32_t priority);
    // A last child whose buffers are windows onto this region's at offset, its start fixed
    // there; kNoBlock as length means kBufferBlocks.
    CLayoutRegion* AddWindowedChild(const char* name, std::uint8_t flagByte, std::uint64_t offset,
                                    std::uint64_t length);

    const char* GetName() const { return name_; }
    CLayoutRegion* GetParent() const { return parent_; }
    CLayoutRegion* GetFirstChild() const { return firstChild_; }
    CLayoutRegion* GetNextSibling() const { return nextSibling_; }
    std::int32_t GetPriority() const { return priority_; }
    bool IsWindowed() const { return windowed_; }
    std::uint32_t GetFlags() const { return flags_; }

    // The writers' entry to a region.
    IBlockBuffer* GetBuffer() { return main_; }
    IBlockBuffer* GetSecondBuffer() { return second_; }
    // The fixed start in parent blocks, else the requested one (kNoBlock when neither).
    std::uint64_t GetStart() const;
    // The fixed length in blocks, else the requested one.
    std::uint64_t GetLength() const;
    void SetRequestedStart(std::uint64_t start) { requestedStart_ = start; }
    void SetRequestedLength(std::uint64_t length) { requestedLength_ = length; }
    void SetAlignment(std::uint64_t blocks) { alignment_ = blocks ? blocks : 1; }
    // False when another start is fixed or requested.
    bool FixStart(std::uint64_t start);

    // Finds the length: children sorted and placed, the used end taken, checked against the
    // requested length and padded with claimed blocks to the alignment.
    bool LayOut();
    // Lays out, then takes its blocks in the parent: at start, at the fixed or requested
    // start, or by first fit; and maps itself there.
    bool Place(std::uint64_t start = kNoBlock);
    // The same by first fit at or after from; a region already placed stays where it is.
    bool PlaceAtOrAfter(std::uint64_t from);

    // The lowest used block and one past the highest, in region blocks, over the region's
    // own claims and its children's; kNoBlock when nothing is used.
    std::uint64_t GetUsedFirst();
    std::uint64_t GetUsedEnd();

    void AddCallback(std::uint64_t first, std::uint64_t second, std::uint32_t extra, void* context, Callback function);
    // Own callbacks in the order added, then each child's, depth first.
    void RunCallbacks();
    void ClearCallbacks();

    // An object that the buffers read (a source mapped into them), held as long as the region.
    void KeepAlive(std::shared_ptr<void> object) { kept_.push_back(std::move(object)); }

    // The sink is not owned.
    void SetBlockSink(IBlockSink* sink) { sink_ = sink; }
    // Hands the written blocks (bit 4) of [first, first + count) to the sink in runs.
    void FlushWritten(std::uint64_t first, std::uint64_t count);
    // Hands the blocks of [first, first + count) that still read their source (bit 16
    // without bit 4: existing data, such as an earlier session's) to the sink in runs.
    void ImportExistingBlocks(std::uint64_t first, std::uint64_t count);

private:
    struct SCallback {
        std::uint64_t first;
        std::uint64_t second;
        std::uint32_t extra;
        void* context;
        Callback function;
    };

    CLayoutRegion(const char* name, std::uint64_t blockSize, std::int32_t priority, std::uint8_t flagByte,
                  IBlockBuffer* second, IBlockBuffer* main, CLayoutRegion* parent, bool windowed);

    void link(CLayoutRegion* child);
    void sortChildren();
    bool hasStart() const { return (flags_ & StartFixed) || requestedStart_ != kNoBlock; }
    bool mapIntoParent();
    void handToSink(std::uint64_t first, std::uint64_t count, bool (*wanted)(int state));

    CLayoutRegion* firstChild_ = nullptr;
    CLayoutRegion* lastChild_ = nullptr;
    CLayoutRegion* parent_ = nullptr;
    CLayoutRegion* nextSibling_ = nullptr;
    CLayoutRegion* previousSibling_ = nullptr;
    const char* name_;
    bool windowed_ = false;
    std::uint32_t flags_ = 0;
    std::uint64_t length_ = 0;
    std::uint64_t start_ = 0;
    std::uint64_t alignment_ = 1;
    std::uint64_t requestedLength_ = kNoBlock;
    std::uint64_t requestedStart_ = kNoBlock;
    std::uint64_t blockSize_;
    std::int32_t priority_ = 0;
    IBlockBuffer* second_;
    IBlockBuffer* main_;
    IBlockSink* sink_ = nullptr;
    std::vector<SCallback> callbacks_;
    // Destroyed after the buffers that read them.
    std::vector<std::shared_ptr<void>> kept_;
};

} // namespace fs
