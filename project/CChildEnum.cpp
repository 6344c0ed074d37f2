/*
 * Walks a folder's live name list and passes over children of kinds that were not asked for.
 * position() finds where the walk stands, from the cached iterator while the folder's generation
 * is unchanged and otherwise by searching for the held mark. settle() then goes on to the next
 * wanted child and stores it as mark and cache; HasMore and Next both work through this pair.
 */
#include "project/CChildEnum.h"

#include <new>

namespace orbx {

namespace {

constexpr std::uint32_t bitOf(NodeKind kind)
{
    return 1u << static_cast<std::uint32_t>(kind);
}

constexpr std::uint32_t kAllKinds = bitOf(NodeKind::Folder) | bitOf(NodeKind::File) | bitOf(NodeKind::Link);

// The mask of EnumChildren: bit 0 files, bit 1 folders, bit 2 links; 0 and 7 up take all.
std::uint32_t kindsOfMask(std::int32_t mask)
{
    // Only 1 to 6 leave a kind out; 5, binary 101, gives files and links.
    if (mask < 1 || mask > 6)
        return kAllKinds;
    std::uint32_t kinds = 0;
    if (mask & 1)
        kinds |= bitOf(NodeKind::File);
    if (mask & 2)
        kinds |= bitOf(NodeKind::Folder);
    if (mask & 4)
        kinds |= bitOf(NodeKind::Link);
    return kinds;
}

} // namespace

CChildEnum::CChildEnum(CDataFolder* folder, std::int32_t mask)
    : folder_(folder), kinds_(kindsOfMask(mask))
{
}

bool CChildEnum::taken(const CDataNode* node) const
{
    return (kinds_ & bitOf(node->kind())) != 0;
}

CChildEnum::Position CChildEnum::position()
{
    const DataChildSet& list = folder_->nameList();
    if (atEnd_)
        return list.end();
    if (cacheValid_ && cachedGeneration_ == folder_->generation())
        return cached_;
    if (!mark_)
        return list.begin();
    // The search goes by the list's order, so it finds the right place even if the marked child
    // has been removed.
    return past_ ? list.upper_bound(mark_.get()) : list.lower_bound(mark_.get());
}

CChildEnum::Position CChildEnum::settle(Position at)
{
    const DataChildSet& list = folder_->nameList();
    while (at != list.end() && !taken(*at))
        ++at;
    if (at != list.end()) {
        mark_ = Ref<CDataNode>(*at);
        past_ = false;
    } else {
        mark_.reset();
        atEnd_ = true;
    }
    cached_ = at;
    cachedGeneration_ = folder_->generation();
    cacheValid_ = true;
    return at;
}

bool CChildEnum::HasMore()
{
    return settle(position()) != folder_->nameList().end();
}

void CChildEnum::Reset()
{
    mark_.reset();
    past_ = false;
    atEnd_ = false;
    cacheValid_ = false;
    // Called for its effect: it settles the walk on the first wanted child and marks it.
    HasMore();
}

IInterface* CChildEnum::Next(std::int32_t interfaceNumber)
{
    Position at = settle(position());
    if (at == folder_->nameList().end())
        return nullptr;
    CDataNode* child = *at;
    void* out = nullptr;
    child->nodeFace()->QueryInterface(interfaceNumber, &out);
    mark_ = Ref<CDataNode>(child);
    past_ = true;
    settle(++at);
    return static_cast<IInterface*>(out);
}

std::int32_t CChildEnum::GetCount()
{
    // Counts the whole list as it is now, wherever the walk stands.
    std::int32_t count = 0;
    for (const CDataNode* child : folder_->nameList())
        if (taken(child))
            ++count;
    return count;
}

IEnum* CChildEnum::Clone()
{
    // The mask is only a filler, as kinds_ is copied next. The cache is left out, so the copy
    // finds its place from the mark.
    auto* copy = new (std::nothrow) CChildEnum(folder_.get(), 0);
    if (!copy)
        return nullptr;
    copy->kinds_ = kinds_;
    copy->mark_ = mark_;
    copy->past_ = past_;
    copy->atEnd_ = atEnd_;
    return copy;
}

void CChildEnum::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CChildEnum();
}

} // namespace orbx
