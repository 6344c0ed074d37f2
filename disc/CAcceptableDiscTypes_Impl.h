#pragma once
// The acceptable-disc-types list: mask objects in insertion order, which is test order.
// Plain reference counts and no lock: a list is filled by its creator and read afterwards.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IAcceptableDiscTypes.h"
#include "orbx/IDiscTypeMask.h"

#include <vector>

namespace orbx {

class CAcceptableDiscTypes_Impl final : public CInterface_Impl<IAcceptableDiscTypes, iid::AcceptableDiscTypes> {
public:
    class CDiscTypeMask_Impl;

    CAcceptableDiscTypes_Impl() = default;

    bool IsSameDiscRequired() override { return sameDisc_; }                // slot 3
    IEnum* EnumMasks() override;                                             // slot 4
    bool AcceptsDiscType(IString* typeName, bool blank) override;           // slot 5
    void DeletingDestructor(std::uint32_t flags) override;                  // slot 6
    void SetMinimumCapacity(std::int64_t blocks) override;                  // slot 7
    bool AcceptsDisc(ICDR* disc, ICDR* otherDisc) override;                 // slot 8
    void AddMask(const char* typeName, const char* categoryName, std::int32_t blank, std::int32_t writable,
                 std::int32_t erasable, std::int64_t minimumCapacity) override;  // slot 9
    void RemoveAllMasks() override;                                         // slot 10
    IAcceptableDiscTypes* Clone() override;                                 // slot 11
    void SetSameDiscRequired(bool required) override { sameDisc_ = required; }  // slot 12

private:
    ~CAcceptableDiscTypes_Impl() override;

    bool sameDisc_ = false;
    std::vector<CDiscTypeMask_Impl*> masks_;  // one reference each
};

class CAcceptableDiscTypes_Impl::CDiscTypeMask_Impl final : public CInterface_Impl<IDiscTypeMask, iid::DiscTypeMask> {
public:
    // The names are referenced; null names mean any type or any category.
    CDiscTypeMask_Impl(IString* typeName, IString* categoryName, std::int32_t blank, std::int32_t writable,
                       std::int32_t erasable, std::int64_t minimumCapacity);

    bool GetCategoryName(IString** out) override;                           // slot 3
    bool GetTypeName(IString** out) override;                               // slot 4
    bool GetMinimumCapacity(std::int64_t* out) override;                    // slot 5
    void DeletingDestructor(std::uint32_t flags) override;                  // slot 6
    void SetMinimumCapacity(std::int64_t blocks) override { minimumCapacity_ = blocks; }  // slot 7
    bool MatchesDiscType(IString* typeName, bool blank) override;           // slot 8
    bool MatchesDisc(IString* typeName, IString* categoryName, bool blank, bool writable, bool erasable,
                     std::int64_t capacity) override;                       // slot 9

    // A new mask with the same names (referenced) and requirements; null when memory runs out.
    CDiscTypeMask_Impl* copy() const;

private:
    ~CDiscTypeMask_Impl() override = default;

    // The capacity rule of a bare disc type: a type that cannot be written meets only a
    // minimum of 0, a writable one must reach the minimum with its largest capacity.
    bool capacityAllows(std::int32_t discType) const;

    Ref<IString> typeName_;
    Ref<IString> categoryName_;
    std::int32_t blank_;
    std::int32_t writable_;
    std::int32_t erasable_;
    std::int64_t minimumCapacity_;  // negative: no requirement
};

} // namespace orbx
