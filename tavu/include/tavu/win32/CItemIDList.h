#pragma once
// The owner of one item-id list of the shell namespace: items of a 16-bit size (which counts
// its own two bytes) and the shell's data, ended by a size of 0. The block lives in COM task
// memory. A null list (no block) and an empty one (only the terminator) are different states;
// the platform layer takes both for the desktop.
#include "tavu/CObject.h"
#include "tavu/P.h"
#include "tavu/win32/windowsApi.h"

#include <shtypes.h>

#include <cstdint>

namespace tavu::win32 {

// All item sizes plus 2 for the terminator; 0 for a null pointer.
std::uint32_t getItemIDListSize(const ITEMIDLIST* list);
// The item after this one, or null when the terminator follows.
const SHITEMID* nextItemID(const SHITEMID* item);

class CItemIDList : public CObject {
public:
    CItemIDList() = default;
    CItemIDList(const CItemIDList& other);
    // With copy the list is copied (null stays null); without, the block is taken over and
    // must come from CoTaskMemAlloc.
    CItemIDList(ITEMIDLIST* list, bool copy);
    CItemIDList& operator=(const CItemIDList& other);
    ~CItemIDList() override;

    // The first item, or null for a null or an empty list.
    ITEMIDLIST* get() const;
    // The block itself, null only for a null list.
    const ITEMIDLIST* raw() const { return list_; }
    bool isNull() const { return list_ == nullptr; }
    bool isEmpty() const;

    // The allocating operations throw CError "could not allocate memory" and keep the list
    // as it was when task memory runs out.
    void appendItem(const SHITEMID* item);
    void append(const CItemIDList& other);
    // False, and nothing changes, for a null or an empty list.
    bool removeLast();
    // For a list with items: the list without its last item and that item alone. For a null
    // or an empty list: a null parent (the desktop itself) and a copy as last.
    void split(P<CItemIDList>& parent, P<CItemIDList>& last) const;

private:
    void appendBytes(const std::uint8_t* bytes, std::uint32_t count);

    ITEMIDLIST* list_ = nullptr;
};

P<CItemIDList> cloneItemIDList(const CItemIDList& list);

} // namespace tavu::win32
