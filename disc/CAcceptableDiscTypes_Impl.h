#pragma once
// The masks of an acceptable-disc-types list, kept as plain records. This holds what the
// image creators use today (adding masks, testing a disc in a drive, copies); the mask
// objects of EnumMasks and the test of a bare type name come with the list's own issue.
#include "core/CInterface_Impl.h"
#include "disc/IAcceptableDiscTypes.h"

#include <string>
#include <vector>

namespace orbx {

class CAcceptableDiscTypes_Impl final : public CInterface_Impl<IAcceptableDiscTypes, iid::AcceptableDiscTypes> {
public:
    CAcceptableDiscTypes_Impl() = default;

    bool IsSameDiscRequired() override { return sameDisc_; }                // slot 3
    IEnum* EnumMasks() override { return nullptr; }                          // slot 4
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
    struct Mask {
        bool hasType = false;
        std::string type;
        bool hasCategory = false;
        std::string category;
        std::int32_t blank = -1;
        std::int32_t writable = -1;
        std::int32_t erasable = -1;
        std::int64_t minimumCapacity = -1;  // negative: none

        bool matches(const std::string& typeName, const std::string& categoryName, bool isBlank,
                     bool isWritable, bool isErasable, std::int64_t capacity) const;
    };

    ~CAcceptableDiscTypes_Impl() override = default;

    bool sameDisc_ = false;
    std::vector<Mask> masks_;
};

} // namespace orbx
