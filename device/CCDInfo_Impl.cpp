/*
 * Keeps one disc information record and its heap buffers behind a reference-counted interface. The
 * record is either taken over from the caller or filled buffer by buffer through Allocate, which
 * stores each count or byte size beside its pointer. Clone relies on those stored sizes to make a
 * deep copy, so a size that disagrees with its buffer would make it read past the end. The buffers
 * are freed together with the object, whichever way it is destroyed.
 */
#include "device/CCDInfo_Impl.h"

#include "tavu/ByteReader.h"

#include <cstring>
#include <new>

namespace orbx {

namespace {

// Sizes that do not fit in 32 bits are asked for as the largest one, which no allocator grants.
std::uint32_t blockSize(std::uint64_t count, std::uint32_t entrySize, std::uint32_t extra)
{
    // The sum is made in 64 bits, where a 32-bit count cannot wrap it. Three full TOC entries give
    // 3 * 11 + 4 = 37; 0xFFFFFFFF entries of 8 bytes are cut to 0xFFFFFFFF.
    std::uint64_t size = count * entrySize + extra;
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
}

// A copy of size bytes of which the first `held` come from source; the rest is cleared. Throws
// std::bad_alloc, so that Clone can give up as one.
template <class T>
T* copyBlock(const T* source, std::uint32_t size, std::uint32_t held)
{
    if (!source)
        return nullptr;
    // Rounds up to whole elements: 20 bytes of 8-byte values take 3. An empty block still gets one
    // element, so that it stays distinct from a missing one.
    std::size_t elements = (size + sizeof(T) - 1) / sizeof(T);
    T* block = new T[elements ? elements : 1]();
    std::memcpy(block, source, held < size ? held : size);
    return block;
}

// A TOC reply copies as long as its own header says, but never reads past what is held.
std::uint8_t* copyReply(const std::uint8_t* source, std::uint32_t held, std::uint32_t& sizeOut)
{
    if (!source)
        return nullptr;
    tavu::ByteReader header(source, held);
    // The length field does not count its own two bytes. A header of 00 12 means 18 + 2 = 20
    // bytes; with 12 held, those are copied and the last 8 stay zero.
    std::uint32_t size = header.u16BEAt(0) + 2u;
    if (header.failed())
        size = held;
    // Left untouched for a missing reply, where the clone keeps the size it took with the record.
    sizeOut = size;
    return copyBlock(source, size, held);
}

} // namespace

CCDInfo_Impl::CCDInfo_Impl(CDInfoRecord& record) : r_(record)
{
    // Ownership of the buffers moves here: clearing the caller's record leaves one owner, so they
    // are not freed twice.
    record = CDInfoRecord{};
}

CCDInfo_Impl::~CCDInfo_Impl()
{
    freeCDInfoRecord(r_);
}

std::int32_t CCDInfo_Impl::AddRef()
{
    return count_.fetch_add(1) + 1;
}

std::int32_t CCDInfo_Impl::Release()
{
    // fetch_sub gives the count before the decrement. The result tells only whether the object
    // lives on: going from 3 to 2 returns 1, not 2.
    if (count_.fetch_sub(1) - 1 > 0)
        return 1;
    delete this;
    return 0;
}

bool CCDInfo_Impl::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::Main || interfaceNumber == iid::CDInfo) {
        *out = static_cast<ICDInfo*>(this);
        // The reference taken here is the caller's to release.
        AddRef();
        return true;
    }
    *out = nullptr;
    return false;
}

ICDInfo* CCDInfo_Impl::Clone()
{
    auto* copy = new (std::nothrow) CCDInfo_Impl();
    if (!copy)
        return nullptr;
    CDInfoRecord& c = copy->r_;
    // Brings over the plain values and counts, but also the original's pointers, which must be
    // cleared before anything below can throw.
    c = r_;
    // Until every buffer is copied the clone must not free the original's.
    c.discInformation = c.sessionInformation = c.pma = c.toc = nullptr;
    c.trackInformation = c.fullToc = c.cdTextPacks = nullptr;
    c.layerSizes = nullptr;
    try {
        c.discInformation = copyBlock(r_.discInformation, kDiscInformationSize, kDiscInformationSize);
        c.sessionInformation =
            copyBlock(r_.sessionInformation, kSessionInformationSize, kSessionInformationSize);
        c.pma = copyBlock(r_.pma, r_.pmaBytes, r_.pmaBytes);
        c.toc = copyReply(r_.toc, r_.tocBytes, c.tocBytes);
        std::uint32_t tracks = blockSize(r_.trackCount, kTrackInformationSize, 0);
        c.trackInformation = copyBlock(r_.trackInformation, tracks, tracks);
        c.fullToc = copyReply(r_.fullToc, r_.fullTocBytes, c.fullTocBytes);
        std::uint32_t packs = blockSize(r_.cdTextPackCount, kCDTextPackSize, 0);
        c.cdTextPacks = copyBlock(r_.cdTextPacks, packs, packs);
        std::uint32_t layers = blockSize(r_.layerCount, sizeof(std::uint64_t), 0);
        c.layerSizes = copyBlock(r_.layerSizes, layers, layers);
    } catch (const std::bad_alloc&) {
        // The destructor frees the buffers copied so far; those not reached are still null.
        delete copy;
        return nullptr;
    }
    return copy;
}

bool CCDInfo_Impl::Allocate(std::int32_t kind, std::uint32_t count)
{
    std::uint8_t** field = nullptr;
    std::uint32_t size = 0;
    std::uint32_t* storedCount = nullptr;
    std::uint32_t* storedBytes = nullptr;
    // Each case picks the field, its size and what to record, and the code after the switch
    // allocates. The two fixed-size kinds ignore count.
    switch (static_cast<CDInfoBuffer>(kind)) {
    case CDInfoBuffer::DiscInformation:
        field = &r_.discInformation, size = kDiscInformationSize;
        break;
    case CDInfoBuffer::SessionInformation:
        field = &r_.sessionInformation, size = kSessionInformationSize;
        break;
    case CDInfoBuffer::Pma:
        field = &r_.pma, size = blockSize(count, 15, 0);
        storedCount = &r_.pmaCount, storedBytes = &r_.pmaBytes;
        break;
    case CDInfoBuffer::Toc:
        field = &r_.toc, size = blockSize(count, 8, 4), storedBytes = &r_.tocBytes;
        break;
    case CDInfoBuffer::TrackInformation:
        field = &r_.trackInformation, size = blockSize(count, kTrackInformationSize, 0);
        storedCount = &r_.trackCount;
        break;
    case CDInfoBuffer::FullToc:
        field = &r_.fullToc, size = blockSize(count, 11, 4), storedBytes = &r_.fullTocBytes;
        break;
    case CDInfoBuffer::CDTextPacks:
        field = &r_.cdTextPacks, size = blockSize(count, kCDTextPackSize, 0);
        storedCount = &r_.cdTextPackCount;
        break;
    case CDInfoBuffer::LayerSizes: {
        // Handled apart because its elements are 64-bit values, not bytes.
        if (r_.layerSizes)
            return false;
        size = blockSize(count, sizeof(std::uint64_t), 0);
        std::size_t elements = size / sizeof(std::uint64_t);
        auto* block = new (std::nothrow) std::uint64_t[elements ? elements : 1]();
        if (!block)
            return false;
        r_.layerSizes = block;
        r_.layerCount = count;
        return true;
    }
    default:
        return false;
    }
    // A buffer is allocated once: a second request is refused and leaves the first one and its
    // count as they were.
    if (*field)
        return false;
    // Zeroed, and at least one byte, so a count of 0 also fills the slot. Count and size are
    // stored only after this succeeds, so a failure changes nothing in the record.
    auto* block = new (std::nothrow) std::uint8_t[size ? size : 1]();
    if (!block)
        return false;
    *field = block;
    if (storedCount)
        *storedCount = count;
    if (storedBytes)
        *storedBytes = size;
    return true;
}

std::uint64_t CCDInfo_Impl::GetLayerSize(std::uint32_t index)
{
    // 0 stands for a missing table and an index past its end alike.
    return r_.layerSizes && index < r_.layerCount ? r_.layerSizes[index] : 0;
}

void CCDInfo_Impl::DeletingDestructor(std::uint32_t flags)
{
    // Both ways end the object whatever its reference count. Without the Free flag only the
    // destructor runs, and the object's own memory stays the caller's to release.
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CCDInfo_Impl();
}

} // namespace orbx
