/*
 * Decides whether a disc, or a bare disc type given by name, is acceptable by testing it against a
 * list of masks. AddMask builds masks and appends them; AcceptsDiscType and AcceptsDisc walk them
 * in order and stop at the first match, so masks are alternatives to each other. When the
 * same-disc flag is set, AcceptsDisc compares the two discs and leaves the masks out. The list
 * holds one reference to each mask, EnumMasks takes further ones for its snapshot, and Clone
 * builds new masks so that two lists never share one.
 */
#include "disc/CAcceptableDiscTypes_Impl.h"

#include "core/CEnumInterfaceCollHolder.h"
#include "core/CString_Impl.h"
#include "core/CodePage.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "disc/AcceptableDiscTypes.h"
#include "orbx/ICDR.h"
#include "orbx/IDiscType.h"
#include "core/ProjectManager.h"

#include <new>

namespace orbx {

namespace {

// Disc-type and category names are ASCII; a missing text equals nothing.
bool equalNoCase(IString* a, IString* b)
{
    const char* x = a ? a->GetA() : nullptr;
    const char* y = b ? b->GetA() : nullptr;
    if (!x || !y)
        return false;
    // Only a to z are folded, by hand, so the result does not depend on the C locale; other bytes
    // must be identical. "dvd-r" equals "DVD-R", and a shorter text differs where its terminator
    // meets a character.
    for (;; ++x, ++y) {
        char p = *x, q = *y;
        if (p >= 'a' && p <= 'z')
            p = char(p - 'a' + 'A');
        if (q >= 'a' && q <= 'z')
            q = char(q - 'a' + 'A');
        if (p != q)
            return false;
        if (!p)
            return true;
    }
}

// -1 any, 0 must be false, any other value must be true.
bool stateHolds(std::int32_t required, bool actual)
{
    return required == -1 || (required == 0 ? !actual : actual);
}

// The writable and erasable rules of a bare disc type know only 1 and 0.
bool typeStateHolds(std::int32_t required, bool actual)
{
    // A value other than -1, 0 and 1 is met by neither state: 2 fails here for true and for false,
    // while stateHolds takes 2 as "must be true".
    return required == -1 || required == (actual ? 1 : 0);
}

// The names of masks belong to the project family's manager. Creators may be built before a
// host hands the family its manager; the library's own manager makes them then, and the core
// string class when there is no manager at all.
Ref<IString> maskName(const char* text)
{
    // No text gives no name. AddMask tells this from a failed creation by looking at the text
    // again.
    if (!text)
        return nullptr;
    if (IManager* family = ProjectManager())
        return Ref<IString>::adopt(family->CreateString(text, -1));
    // The family's manager is used without taking over a reference; this one is adopted, so it is
    // released on leaving the if.
    if (Ref<IManager> library = Ref<IManager>::adopt(ORBX_GetMan()))
        return Ref<IString>::adopt(library->CreateString(text, -1));
    return Ref<IString>::adopt(CString_Impl::fromNarrow(text, static_cast<std::uint32_t>(CodePage::Ansi),
                                                        kToTerminator));
}

// The temporary Ref takes a reference of its own and detach hands it to the caller, so the mask
// keeps its name. Without a name, *out becomes null and the answer is false.
bool giveName(const Ref<IString>& name, IString** out)
{
    if (!out)
        return false;
    *out = Ref<IString>(name.get()).detach();
    return *out != nullptr;
}

} // namespace

// The mask.

CAcceptableDiscTypes_Impl::CDiscTypeMask_Impl::CDiscTypeMask_Impl(IString* typeName, IString* categoryName,
                                                                  std::int32_t blank, std::int32_t writable,
                                                                  std::int32_t erasable,
                                                                  std::int64_t minimumCapacity)
    : typeName_(typeName), categoryName_(categoryName), blank_(blank), writable_(writable), erasable_(erasable),
      minimumCapacity_(minimumCapacity)
{
}

bool CAcceptableDiscTypes_Impl::CDiscTypeMask_Impl::GetCategoryName(IString** out)
{
    return giveName(categoryName_, out);
}

bool CAcceptableDiscTypes_Impl::CDiscTypeMask_Impl::GetTypeName(IString** out)
{
    return giveName(typeName_, out);
}

bool CAcceptableDiscTypes_Impl::CDiscTypeMask_Impl::GetMinimumCapacity(std::int64_t* out)
{
    // Unlike the name getters, a false answer leaves *out as it was. A minimum of 0 is a real
    // requirement and is returned with true.
    if (minimumCapacity_ < 0 || !out)
        return false;
    *out = minimumCapacity_;
    return true;
}

void CAcceptableDiscTypes_Impl::CDiscTypeMask_Impl::DeletingDestructor(std::uint32_t flags)
{
    // With the Free bit the storage goes too; without it only the destructor runs and the memory
    // stays with the caller.
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CDiscTypeMask_Impl();
}

bool CAcceptableDiscTypes_Impl::CDiscTypeMask_Impl::capacityAllows(std::int32_t discType) const
{
    if (minimumCapacity_ < 0)
        return true;
    // For a type that cannot be written, a minimum of 0 passes and a minimum of 1 fails, without a
    // capacity being looked up.
    if (!ORBX_IsDiscTypeWriteable(discType))
        return minimumCapacity_ == 0;
    return ORBX_GetMaximumDiscCapacity(discType, -1) >= minimumCapacity_;
}

// Tests a type without a disc, so everything but blank is derived from the type name. The capacity
// rule comes first and applies to masks with and without a type name.
bool CAcceptableDiscTypes_Impl::CDiscTypeMask_Impl::MatchesDiscType(IString* typeName, bool blank)
{
    const std::int32_t discType = ORBX_GetIntFromDiscType(typeName);
    if (!capacityAllows(discType))
        return false;
    // A type name settles the match together with blank: the mask's category, writable and
    // erasable values are not looked at on this path, though MatchesDisc does test them.
    if (typeName_)
        return equalNoCase(typeName_.get(), typeName) && stateHolds(blank_, blank);
    if (categoryName_) {
        Ref<IString> category = Ref<IString>::adopt(ORBX_GetStringFromDiscTypeCategory(ORBX_GetDiscTypeCategory(discType)));
        if (!equalNoCase(categoryName_.get(), category.get()))
            return false;
    }
    return typeStateHolds(writable_, ORBX_IsDiscTypeWriteable(discType)) &&
           typeStateHolds(erasable_, ORBX_IsDiscTypeEraseable(discType)) && stateHolds(blank_, blank);
}

// Tests the values of an actual disc. Every requirement the mask has must hold, and the capacity
// is compared directly, without the special case for types that cannot be written.
bool CAcceptableDiscTypes_Impl::CDiscTypeMask_Impl::MatchesDisc(IString* typeName, IString* categoryName, bool blank,
                                                                bool writable, bool erasable, std::int64_t capacity)
{
    return (!typeName_ || equalNoCase(typeName_.get(), typeName)) &&
           (!categoryName_ || equalNoCase(categoryName_.get(), categoryName)) && stateHolds(blank_, blank) &&
           stateHolds(writable_, writable) && stateHolds(erasable_, erasable) &&
           (minimumCapacity_ < 0 || capacity >= minimumCapacity_);
}

CAcceptableDiscTypes_Impl::CDiscTypeMask_Impl* CAcceptableDiscTypes_Impl::CDiscTypeMask_Impl::copy() const
{
    return new (std::nothrow)
        CDiscTypeMask_Impl(typeName_.get(), categoryName_.get(), blank_, writable_, erasable_, minimumCapacity_);
}

// The list.

CAcceptableDiscTypes_Impl::~CAcceptableDiscTypes_Impl()
{
    // Gives up the list's own references; a mask that an enumerator still holds lives on.
    for (CDiscTypeMask_Impl* m : masks_)
        m->Release();
}

IEnum* CAcceptableDiscTypes_Impl::EnumMasks()
{
    // The enumerator owns a snapshot, so RemoveAllMasks during an enumeration is safe.
    std::vector<IInterface*> snapshot;
    // Reserving first means push_back below cannot throw, so no reference taken by AddRef can be
    // lost halfway.
    try {
        snapshot.reserve(masks_.size());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (CDiscTypeMask_Impl* m : masks_) {
        m->AddRef();
        snapshot.push_back(static_cast<IDiscTypeMask*>(m));
    }
    auto* e = new (std::nothrow) CEnumInterfaceCollHolder<std::vector<IInterface*>>(std::move(snapshot));
    // When the allocation fails the constructor has not run, so nothing was moved out of snapshot
    // and its references can still be released here.
    if (!e)
        for (IInterface* m : snapshot)
            m->Release();
    return e;
}

// The same-disc flag plays no part here. A list without masks accepts nothing.
bool CAcceptableDiscTypes_Impl::AcceptsDiscType(IString* typeName, bool blank)
{
    for (CDiscTypeMask_Impl* m : masks_)
        if (m->MatchesDiscType(typeName, blank))
            return true;
    return false;
}

void CAcceptableDiscTypes_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CAcceptableDiscTypes_Impl();
}

// Reaches the masks present now; one added later keeps the minimum given to AddMask. A negative
// value removes the requirement.
void CAcceptableDiscTypes_Impl::SetMinimumCapacity(std::int64_t blocks)
{
    for (CDiscTypeMask_Impl* m : masks_)
        m->SetMinimumCapacity(blocks);
}

bool CAcceptableDiscTypes_Impl::AcceptsDisc(ICDR* disc, ICDR* otherDisc)
{
    if (!disc)
        return false;
    // The flag alone decides: no mask is consulted, and otherDisc is used nowhere else.
    if (sameDisc_)
        return disc->IsSameDiscAs(otherDisc);
    Ref<IDiscType> type = queryAs<IDiscType>(Ref<IInterface>::adopt(disc->GetDiscInfo(2, iid::DiscType)).get(),
                                             iid::DiscType);
    if (!type)
        return false;
    // The properties are read once, before the loop, so that all masks judge the same values.
    Ref<IString> typeName = Ref<IString>::adopt(type->GetTypeName());
    Ref<IString> categoryName = Ref<IString>::adopt(type->GetCategoryName());
    const bool blank = type->IsBlank();
    const bool writable = type->IsWritable();
    const bool erasable = type->IsErasable();
    const std::int64_t capacity = type->GetCapacity();
    for (CDiscTypeMask_Impl* m : masks_)
        if (m->MatchesDisc(typeName.get(), categoryName.get(), blank, writable, erasable, capacity))
            return true;
    return false;
}

void CAcceptableDiscTypes_Impl::AddMask(const char* typeName, const char* categoryName, std::int32_t blank,
                                        std::int32_t writable, std::int32_t erasable, std::int64_t minimumCapacity)
{
    Ref<IString> type = maskName(typeName);
    Ref<IString> category = maskName(categoryName);
    // A name that could not be made would widen the mask to any type: no mask instead.
    if ((typeName && !type) || (categoryName && !category))
        return;
    auto* m = new (std::nothrow) CDiscTypeMask_Impl(type.get(), category.get(), blank, writable, erasable,
                                                   minimumCapacity);
    if (!m)
        return;
    // The vector takes over the mask's first reference. If it cannot grow, the mask is released
    // and the list stays as it was; the caller gets no sign of it.
    try {
        masks_.push_back(m);
    } catch (const std::bad_alloc&) {
        m->Release();
    }
}

// Also clears the same-disc flag, so the list is back in its initial state and accepts nothing
// until a mask is added or the flag is set.
void CAcceptableDiscTypes_Impl::RemoveAllMasks()
{
    for (CDiscTypeMask_Impl* m : masks_)
        m->Release();
    masks_.clear();
    sameDisc_ = false;
}

// Copies the masks themselves, not just their references, so that SetMinimumCapacity on one list
// leaves the other alone.
IAcceptableDiscTypes* CAcceptableDiscTypes_Impl::Clone()
{
    Ref<CAcceptableDiscTypes_Impl> copy = Ref<CAcceptableDiscTypes_Impl>::adopt(new (std::nothrow) CAcceptableDiscTypes_Impl);
    if (!copy)
        return nullptr;
    try {
        copy->masks_.reserve(masks_.size());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // On an early return the Ref releases the half-built list, whose destructor releases the masks
    // copied so far. The reserve above keeps push_back from throwing while c is held by a bare
    // pointer.
    for (CDiscTypeMask_Impl* m : masks_) {
        CDiscTypeMask_Impl* c = m->copy();
        if (!c)
            return nullptr;
        copy->masks_.push_back(c);
    }
    copy->sameDisc_ = sameDisc_;
    return copy.detach();
}

IAcceptableDiscTypes* CreateAcceptableDiscTypes()
{
    return new (std::nothrow) CAcceptableDiscTypes_Impl;
}

} // namespace orbx
