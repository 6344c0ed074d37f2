/*
 * Walks a directory held in one byte buffer by stepping an offset from one identifier record to
 * the next, stopping only at records that pass the size, flag and tag checks. Load fills the
 * buffer and has to come before any walking; name and kind are then read straight from the current
 * record. Sizes, times, location and extents come from the entry's own file node, opened through
 * the shared partition sources on first demand and dropped on every move. Path lookup repeats
 * load, scan and descend on a separate iterator, so the one it is called on keeps its position.
 */
#include "fs/udf/CNodeIterator.h"

#include "fs/udf/CEnumAllocationDescriptors.h"
#include "fs/udf/CPartitionSourceSet.h"
#include "fs/udf/CompressedUnicode.h"
#include "fs/udf/DescriptorTag.h"
#include "fs/udf/ReaderFileNodes.h"
#include "tavu/ByteReader.h"

namespace fs::udf {

namespace {

// ECMA-167 4/14.4 File Identifier Descriptor.
constexpr std::size_t kFidFixed = 38;
constexpr std::size_t kCharacteristics = 18;
constexpr std::size_t kIdentifierLength = 19;
constexpr std::size_t kIcb = 20;
constexpr std::size_t kImplementationUseLength = 36;
constexpr std::uint16_t kFidTag = 257;
constexpr std::uint8_t kDirectoryBit = 0x02;
constexpr std::uint8_t kUnlistedBits = 0x04 | 0x08 | 0x10;  // deleted, parent, metadata

const std::uint8_t kZeroTime[12] = {};

struct FidIcb {
    std::uint32_t length;
    std::uint32_t block;
    std::uint16_t partition;
};

// The top two bits of the length hold the extent type and are masked off, leaving a byte count
// below 2^30.
FidIcb icbOf(const std::uint8_t* fid)
{
    tavu::ByteReader r(fid + kIcb, 16);
    return {r.u32LEAt(0) & 0x3FFFFFFFu, r.u32LEAt(4), r.u16LEAt(8)};
}

} // namespace

CNodeIterator::CNodeIterator(CNodeIterator* parent, CPartitionSourceSet* sources, std::int32_t partition,
                             std::uint64_t block, std::uint64_t length)
    : parent_(parent), sources_(sources), partition_(partition), block_(block), length_(length)
{
}

CNodeIterator::~CNodeIterator() = default;

// Falls back to 2048 when the partition has no source, so the callers that divide by it or compare
// with it always have a number.
std::uint64_t CNodeIterator::directoryBlockSize() const
{
    IBlockSource* view = sources_->GetSource(partition_);
    return view ? view->GetBlockSize() : 2048;
}

// Zero means fewer than 38 bytes are left, too few to hold the length fields. Otherwise the size
// is padded to a multiple of 4: no implementation use and a 5-byte identifier give 38 + 5 = 43,
// rounded to 44.
std::size_t CNodeIterator::fidSize() const
{
    const std::uint8_t* fid = data_.data() + current_;
    if (end_ - current_ < kFidFixed)
        return 0;
    const std::size_t size = kFidFixed + (fid[kImplementationUseLength] | fid[kImplementationUseLength + 1] << 8) +
                             fid[kIdentifierLength];
    return (size + 3) & ~std::size_t(3);
}

void CNodeIterator::Load()
{
    // Emptied before anything is read, so if opening or reading throws, the iterator has no
    // current entry instead of stale ones.
    node_.reset();
    nodeTried_ = false;
    data_.clear();
    current_ = end_ = 0;
    std::unique_ptr<CFileNode> directory = OpenFileNode(*sources_, partition_, block_, length_);
    if (directory) {
        data_ = directory->ReadData(*sources_);
        end_ = data_.size();
    }
    skipUnlisted();
}

// Without a usable size the start of the next record is unknown, so the walk ends there.
bool CNodeIterator::advance()
{
    node_.reset();
    nodeTried_ = false;
    const std::size_t size = fidSize();
    if (size == 0 || size > end_ - current_)
        current_ = end_;
    else
        current_ += size;
    return HasCurrent();
}

void CNodeIterator::skipUnlisted()
{
    const std::uint64_t blockSize = directoryBlockSize();
    // Each continue runs advance. A record larger than a block but still inside the data is
    // stepped over, while one reaching past the data ends the walk.
    for (; HasCurrent(); advance()) {
        const std::uint8_t* fid = data_.data() + current_;
        const std::size_t size = fidSize();
        // Comes before the flag and tag checks, because it guarantees that the bytes they read lie
        // inside the buffer.
        if (size == 0 || size > blockSize || size > end_ - current_)
            continue;
        if (fid[kCharacteristics] & kUnlistedBits)
            continue;
        if (!CheckDescriptorTag(fid, std::int32_t(size)) || GetTagIdentifier(fid, 2) != kFidTag)
            continue;
        return;
    }
}

bool CNodeIterator::MoveNext()
{
    advance();
    skipUnlisted();
    return HasCurrent();
}

void CNodeIterator::Rewind()
{
    // The data already in memory is walked again; nothing is reread from the medium.
    node_.reset();
    nodeTried_ = false;
    current_ = 0;
    skipUnlisted();
}

CFileNode* CNodeIterator::node()
{
    if (!nodeTried_ && HasCurrent()) {
        // Set before the attempt, so an entry that fails to open, by null or by exception, is not
        // tried again until the iterator moves.
        nodeTried_ = true;
        const FidIcb icb = icbOf(data_.data() + current_);
        node_ = OpenFileNode(*sources_, icb.partition, icb.block, icb.length);
    }
    return node_.get();
}

// Needs a current entry, as no check is made here. The identifier follows the implementation use,
// whose length varies.
std::wstring CNodeIterator::GetName()
{
    const std::uint8_t* fid = data_.data() + current_;
    const std::size_t iu = fid[kImplementationUseLength] | fid[kImplementationUseLength + 1] << 8;
    return DecodeDString(fid + kFidFixed + iu, fid[kIdentifierLength]);
}

std::uint64_t CNodeIterator::GetInformationLength()
{
    CFileNode* n = node();
    return n ? n->GetInformationLength() : kNoBlock;
}

std::uint64_t CNodeIterator::GetBlockCount()
{
    // The failure value is passed on undivided. Other lengths round up: 5000 bytes in 2048-byte
    // blocks give 2 + 1 = 3.
    const std::uint64_t length = GetInformationLength();
    if (length == kNoBlock)
        return kNoBlock;
    const std::uint64_t blockSize = directoryBlockSize();
    return length / blockSize + (length % blockSize ? 1 : 0);
}

std::int32_t CNodeIterator::GetPartitionIndex()
{
    CFileNode* n = node();
    return n ? n->GetPartitionIndex() : -1;
}

std::uint64_t CNodeIterator::GetLocation()
{
    CFileNode* n = node();
    return n ? n->GetLocation() : kNoBlock;
}

const std::uint8_t* CNodeIterator::GetModificationTimePtr()
{
    CFileNode* n = node();
    return n ? n->GetEntry() + n->Layout().modificationTime : kZeroTime;
}

const std::uint8_t* CNodeIterator::GetAccessTimePtr()
{
    CFileNode* n = node();
    return n ? n->GetEntry() + n->Layout().accessTime : kZeroTime;
}

const std::uint8_t* CNodeIterator::GetAttributeTimePtr()
{
    CFileNode* n = node();
    return n ? n->GetEntry() + n->Layout().attributeTime : kZeroTime;
}

CEnumExtents* CNodeIterator::EnumAllocationDescriptors()
{
    CFileNode* n = node();
    return n ? n->EnumAllocationDescriptors(sources_) : nullptr;
}

bool CNodeIterator::IsDirectory()
{
    return HasCurrent() && (data_[current_ + kCharacteristics] & kDirectoryBit);
}

CNodeIterator* CNodeIterator::OpenChild()
{
    if (!IsDirectory())
        return nullptr;
    const FidIcb icb = icbOf(data_.data() + current_);
    // The child keeps a plain pointer to this iterator, which must therefore outlive any use of
    // GetParent on the child.
    return new CNodeIterator(this, sources_, icb.partition, icb.block, icb.length);
}

CNodeIterator* CNodeIterator::FindPath(const std::wstring& path)
{
    std::vector<std::wstring> names;
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t next = path.find_first_of(L"\\/", at);
        if (next == std::wstring::npos)
            next = path.size();
        if (next > at)
            names.push_back(path.substr(at, next - at));
        at = next + 1;
    }
    auto copy = std::make_unique<CNodeIterator>(parent_, sources_, partition_, block_, length_);
    copy->Load();
    for (std::size_t k = 0; k < names.size(); ++k) {
        // The starting directory is loaded above; a later one is loaded only when another name has
        // to be found in it, which is why a directory ending the path is returned unloaded.
        if (k > 0)
            copy->Load();
        copy->Rewind();
        while (copy->HasCurrent() && copy->GetName() != names[k])
            copy->MoveNext();
        if (!copy->HasCurrent())
            return nullptr;
        if (copy->IsDirectory()) {
            std::unique_ptr<CNodeIterator> child(copy->OpenChild());
            // The assignment below destroys the iterator the child was opened from, so its parent
            // link is cleared first.
            child->parent_ = nullptr;
            copy = std::move(child);
            continue;
        }
        if (k + 1 < names.size())
            return nullptr;
        return copy.release();
    }
    return copy.release();
}

} // namespace fs::udf
