#include "fs/CLayoutRegion.h"

#include "fs/CBlockBuffer.h"
#include "fs/CWindowedBlockBuffer.h"

#include <algorithm>

namespace fs {

namespace {

IBlockBuffer* newBuffer(std::uint64_t blockSize)
{
    return new CBlockBuffer(blockSize, 0, CLayoutRegion::kBufferBlocks, block_state::Free);
}

// kNoBlock counts as smaller than any block.
std::uint64_t larger(std::uint64_t a, std::uint64_t b)
{
    if (a == kNoBlock)
        return b;
    if (b == kNoBlock)
        return a;
    return std::max(a, b);
}

} // namespace

CLayoutRegion::CLayoutRegion(const char* name, std::uint64_t blockSize)
    : name_(name), blockSize_(blockSize), second_(newBuffer(blockSize)), main_(newBuffer(blockSize))
{
}

CLayoutRegion::CLayoutRegion(const char* name, std::uint64_t blockSize, std::int32_t priority, std::uint8_t flagByte,
                             IBlockBuffer* second, IBlockBuffer* main, CLayoutRegion* parent, bool windowed)
    : parent_(parent), name_(name), windowed_(windowed), flags_(std::uint32_t(flagByte) << 2),
      blockSize_(blockSize), priority_(priority), second_(second), main_(main ? main : newBuffer(blockSize))
{
}

CLayoutRegion::~CLayoutRegion()
{
    for (CLayoutRegion* child = firstChild_; child;) {
        CLayoutRegion* next = child->nextSibling_;
        delete child;
        child = next;
    }
    delete main_;
    delete second_;
}

void CLayoutRegion::link(CLayoutRegion* child)
{
    child->previousSibling_ = lastChild_;
    if (lastChild_)
        lastChild_->nextSibling_ = child;
    else
        firstChild_ = child;
    lastChild_ = child;
}

CLayoutRegion* CLayoutRegion::AddChild(const char* name, std::uint8_t flagByte, std::int32_t priority)
{
    auto* child = new CLayoutRegion(name, blockSize_, priority, flagByte, newBuffer(blockSize_), nullptr, this, false);
    link(child);
    return child;
}

CLayoutRegion* CLayoutRegion::AddWindowedChild(const char* name, std::uint8_t flagByte, std::uint64_t offset,
                                               std::uint64_t length)
{
    if (length == kNoBlock)
        length = kBufferBlocks;
    auto* child = new CLayoutRegion(name, blockSize_, kWindowPriority, flagByte,
                                    new CWindowedBlockBuffer(second_, offset, length),
                                    new CWindowedBlockBuffer(main_, offset, length), this, true);
    child->start_ = offset;
    child->flags_ |= StartFixed;
    link(child);
    return child;
}

std::uint64_t CLayoutRegion::GetStart() const
{
    return (flags_ & StartFixed) ? start_ : requestedStart_;
}

std::uint64_t CLayoutRegion::GetLength() const
{
    return (flags_ & LengthFixed) ? length_ : requestedLength_;
}

bool CLayoutRegion::FixStart(std::uint64_t start)
{
    if (flags_ & StartFixed)
        return start_ == start;
    if (requestedStart_ != kNoBlock && requestedStart_ != start)
        return false;
    start_ = start;
    flags_ |= StartFixed;
    return true;
}

// Higher priorities first; equal ones keep the order in which they were added.
void CLayoutRegion::sortChildren()
{
    std::vector<CLayoutRegion*> order;
    for (CLayoutRegion* c = firstChild_; c; c = c->nextSibling_)
        order.push_back(c);
    std::stable_sort(order.begin(), order.end(),
                     [](const CLayoutRegion* a, const CLayoutRegion* b) { return a->priority_ > b->priority_; });
    firstChild_ = lastChild_ = nullptr;
    for (CLayoutRegion* c : order) {
        c->nextSibling_ = nullptr;
        link(c);
    }
}

bool CLayoutRegion::LayOut()
{
    if (flags_ & LengthFixed)
        return true;
    sortChildren();
    // Each run of the second buffer shows at its own block numbers in the main buffer.
    if (!windowed_) {
        for (auto e = second_->CreateEnum(block_state::Used); e->IsValid(); e->Next())
            main_->MapBlocks(second_, e->GetFirst(), e->GetFirst(), e->GetCount(), main_, block_state::MappedWritten);
    }
    for (CLayoutRegion* c = firstChild_; c; c = c->nextSibling_)
        if (c->GetLength() == kNoBlock && !c->LayOut())
            return false;
    for (CLayoutRegion* c = firstChild_; c; c = c->nextSibling_)
        if (!c->Place())
            return false;
    // Placed children are claimed under this buffer's own identity; windowed children claim
    // through their windows under theirs.
    std::uint64_t length = main_->FindEnd(main_, block_state::Used, kNoBlock, kNoBlock);
    for (CLayoutRegion* c = firstChild_; c; c = c->nextSibling_)
        length = larger(length, main_->FindEnd(c->main_, block_state::Used, kNoBlock, kNoBlock));
    if (length == kNoBlock)
        length = 0;
    if (requestedLength_ != kNoBlock) {
        if (requestedLength_ < length)
            return false;
        length = requestedLength_;
    }
    std::uint64_t padding = (alignment_ - length % alignment_) % alignment_;
    if (padding > 0) {
        main_->Reserve(length, padding);
        length += padding;
    }
    length_ = length;
    flags_ |= LengthFixed;
    return true;
}

bool CLayoutRegion::mapIntoParent()
{
    if (!(flags_ & Placed) && length_ > 0) {
        IBlockBuffer* into = parent_->main_;
        into->MapBlocks(main_, 0, start_, length_, into, block_state::MappedWritten);
    }
    flags_ |= Placed;
    return true;
}

bool CLayoutRegion::Place(std::uint64_t start)
{
    if (!LayOut())
        return false;
    if (windowed_)
        return start == kNoBlock || !hasStart() || start == GetStart();
    if (start == kNoBlock)
        start = GetStart();
    else if (hasStart() && start != GetStart())
        return false;
    if (!parent_ || length_ == 0) {
        if (start == kNoBlock)
            start = 0;
        if (!FixStart(start))
            return false;
        flags_ |= Placed;
        return true;
    }
    IBlockBuffer* into = parent_->main_;
    if (start == kNoBlock) {
        start = into->Allocate(length_, into, block_state::Claimed, kNoBlock, kNoBlock);
        if (start == kNoBlock)
            return false;
    } else if (!(flags_ & Placed) && !into->Reserve(start, length_, into, block_state::Claimed)) {
        return false;
    }
    if (!FixStart(start))
        return false;
    return mapIntoParent();
}

bool CLayoutRegion::PlaceAtOrAfter(std::uint64_t from)
{
    if (!LayOut())
        return false;
    // As with Place, a region already placed stays where it is.
    if (flags_ & Placed)
        return true;
    std::uint64_t start = from;
    if (parent_ && length_ > 0) {
        IBlockBuffer* into = parent_->main_;
        start = into->Allocate(length_, into, block_state::Claimed, from, kNoBlock);
        if (start == kNoBlock)
            return false;
    }
    if (!FixStart(start))
        return false;
    if (!parent_) {
        flags_ |= Placed;
        return true;
    }
    return mapIntoParent();
}

std::uint64_t CLayoutRegion::GetUsedEnd()
{
    std::uint64_t end = main_->FindEnd(main_, block_state::Used, kNoBlock, kNoBlock);
    for (CLayoutRegion* c = firstChild_; c; c = c->nextSibling_) {
        std::uint64_t childEnd = c->GetUsedEnd(), childStart = c->GetStart();
        if (childEnd != kNoBlock && childStart != kNoBlock)
            end = larger(end, childEnd + childStart);
    }
    return end;
}

std::uint64_t CLayoutRegion::GetUsedFirst()
{
    std::uint64_t first = main_->FindFirst(main_, block_state::Used, kNoBlock, kNoBlock);
    for (CLayoutRegion* c = firstChild_; c; c = c->nextSibling_) {
        std::uint64_t childFirst = c->GetUsedFirst(), childStart = c->GetStart();
        if (childFirst != kNoBlock && childStart != kNoBlock)
            first = std::min(first, childFirst + childStart);  // kNoBlock is the largest value
    }
    return first;
}

void CLayoutRegion::AddCallback(std::uint64_t first, std::uint64_t second, std::uint32_t extra, void* context,
                                Callback function)
{
    callbacks_.push_back({first, second, extra, context, function});
}

void CLayoutRegion::RunCallbacks()
{
    for (const SCallback& c : callbacks_)
        c.function(this, c.first, c.second, c.context, c.extra);
    for (CLayoutRegion* c = firstChild_; c; c = c->nextSibling_)
        c->RunCallbacks();
}

void CLayoutRegion::ClearCallbacks()
{
    callbacks_.clear();
    for (CLayoutRegion* c = firstChild_; c; c = c->nextSibling_)
        c->ClearCallbacks();
}

void CLayoutRegion::handToSink(std::uint64_t first, std::uint64_t count, bool (*wanted)(int state))
{
    if (!sink_)
        return;
    std::uint64_t largest = sink_->GetLargestRun();
    if (largest == 0)
        largest = 1;
    sink_->BeginBatch();
    const std::uint64_t end = first + count;
    for (std::uint64_t b = first; b < end;) {
        if (!wanted(main_->GetBlockState(b))) {
            ++b;
            continue;
        }
        std::uint64_t runEnd = b + 1;
        while (runEnd < end && runEnd - b < largest && wanted(main_->GetBlockState(runEnd)))
            ++runEnd;
        sink_->TakeRun(b, main_, b, runEnd - b);
        b = runEnd;
    }
    sink_->EndBatch();
}

void CLayoutRegion::FlushWritten(std::uint64_t first, std::uint64_t count)
{
    handToSink(first, count, [](int state) { return (state & block_state::Written) != 0; });
}

void CLayoutRegion::ImportExistingBlocks(std::uint64_t first, std::uint64_t count)
{
    handToSink(first, count, [](int state) {
        return (state & block_state::Mapped) != 0 && (state & block_state::Written) == 0;
    });
}

} // namespace fs
