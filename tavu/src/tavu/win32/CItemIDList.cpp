#include "tavu/win32/CItemIDList.h"

#include "tavu/CError.h"

#include <objbase.h>

#include <cstring>

namespace tavu::win32 {

namespace {

constexpr std::uint32_t TerminatorSize = 2;

std::uint16_t itemSize(const void* item)
{
    std::uint16_t size;
    std::memcpy(&size, item, sizeof size);
    return size;
}

// The bytes of all items, without the terminator.
std::uint32_t itemBytes(const ITEMIDLIST* list)
{
    std::uint32_t size = getItemIDListSize(list);
    return size == 0 ? 0 : size - TerminatorSize;
}

ITEMIDLIST* allocateList(std::uint32_t itemsSize)
{
    void* block = CoTaskMemAlloc(itemsSize + TerminatorSize);
    if (!block) throw CError(String("could not allocate memory"));
    std::memset(static_cast<std::uint8_t*>(block) + itemsSize, 0, TerminatorSize);
    return static_cast<ITEMIDLIST*>(block);
}

ITEMIDLIST* copyList(const ITEMIDLIST* list)
{
    if (!list) return nullptr;
    std::uint32_t size = itemBytes(list);
    ITEMIDLIST* copy = allocateList(size);
    std::memcpy(copy, list, size);
    return copy;
}

} // namespace

std::uint32_t getItemIDListSize(const ITEMIDLIST* list)
{
    if (!list) return 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(list);
    std::uint32_t size = 0;
    while (std::uint16_t cb = itemSize(bytes + size)) size += cb;
    return size + TerminatorSize;
}

const SHITEMID* nextItemID(const SHITEMID* item)
{
    const auto* next = reinterpret_cast<const std::uint8_t*>(item) + item->cb;
    return itemSize(next) == 0 ? nullptr : reinterpret_cast<const SHITEMID*>(next);
}

CItemIDList::CItemIDList(const CItemIDList& other) : CObject(), list_(copyList(other.list_)) {}

CItemIDList::CItemIDList(ITEMIDLIST* list, bool copy) : list_(copy ? copyList(list) : list) {}

CItemIDList& CItemIDList::operator=(const CItemIDList& other)
{
    if (this == &other) return *this;
    ITEMIDLIST* copy = copyList(other.list_);
    CoTaskMemFree(list_);
    list_ = copy;
    return *this;
}

CItemIDList::~CItemIDList()
{
    CoTaskMemFree(list_);
}

ITEMIDLIST* CItemIDList::get() const
{
    return isEmpty() ? nullptr : list_;
}

bool CItemIDList::isEmpty() const
{
    return list_ && list_->mkid.cb == 0;
}

void CItemIDList::appendBytes(const std::uint8_t* bytes, std::uint32_t count)
{
    std::uint32_t old = itemBytes(list_);
    ITEMIDLIST* grown = allocateList(old + count);
    if (old) std::memcpy(grown, list_, old);
    if (count) std::memcpy(reinterpret_cast<std::uint8_t*>(grown) + old, bytes, count);
    CoTaskMemFree(list_);
    list_ = grown;
}

void CItemIDList::appendItem(const SHITEMID* item)
{
    appendBytes(reinterpret_cast<const std::uint8_t*>(item), item->cb);
}

void CItemIDList::append(const CItemIDList& other)
{
    appendBytes(reinterpret_cast<const std::uint8_t*>(other.list_), itemBytes(other.list_));
}

bool CItemIDList::removeLast()
{
    if (!list_ || isEmpty()) return false;
    const SHITEMID* last = &list_->mkid;
    while (const SHITEMID* next = nextItemID(last)) last = next;
    std::uint32_t kept = static_cast<std::uint32_t>(reinterpret_cast<const std::uint8_t*>(last) -
                                                    reinterpret_cast<const std::uint8_t*>(list_));
    ITEMIDLIST* shorter = allocateList(kept);
    std::memcpy(shorter, list_, kept);
    CoTaskMemFree(list_);
    list_ = shorter;
    return true;
}

void CItemIDList::split(P<CItemIDList>& parent, P<CItemIDList>& last) const
{
    P<CItemIDList> copy = P<CItemIDList>::adopt(new CItemIDList(*this));
    if (!list_ || isEmpty()) {
        last = copy;
        parent.reset();
        return;
    }
    const SHITEMID* item = &list_->mkid;
    while (const SHITEMID* next = nextItemID(item)) item = next;
    copy->removeLast();
    P<CItemIDList> tail = P<CItemIDList>::adopt(new CItemIDList);
    tail->appendItem(item);
    parent = copy;
    last = tail;
}

P<CItemIDList> cloneItemIDList(const CItemIDList& list)
{
    return P<CItemIDList>::adopt(new CItemIDList(list));
}

} // namespace tavu::win32
