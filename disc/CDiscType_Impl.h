#pragma once
// What the disc in a drive is, as a snapshot taken when the disc object is asked for it:
// type and category as numbers and names, blank, writable and erasable, and the largest
// capacity its type allows. Nothing changes after construction; a new disc needs a new
// object. It keeps the disc object alive, not the manager that made its names.
#include "core/CInterface_Impl.h"
#include "orbx/IDiscType.h"

#include <cstdint>

namespace orbx {

class ICDInfo;
class ICDR;
class IManager;

struct DiscTypeFacts {
    bool writable = false;
    bool blank = false;
    bool erasable = false;
    const char* categoryName = nullptr;  // null: "UNKNOWN"
    const char* typeName = nullptr;      // null: "UNKNOWN"
    std::int32_t category = -1;
    std::int32_t discType = -1;
    std::int64_t capacityParameter = 0;  // what GetCapacity asks with on BD media
};

class CDiscType_Impl final : public CInterface_Impl<IDiscType, iid::DiscType> {
public:
    // One reference for the caller; the names are made by the manager.
    CDiscType_Impl(IManager* manager, ICDR* disc, const DiscTypeFacts& facts);

    // The facts of a disc from its structure read and its disc status (0 empty, 1
    // appendable, 2 complete): writable while not complete or on an erasable type.
    static DiscTypeFacts FactsOf(ICDInfo* info, std::int32_t discStatus);

    IString* GetCategoryName() override;                                     // slot 3
    IString* GetTypeName() override;                                         // slot 4
    bool IsBlank() override { return blank_; }                               // slot 5
    bool IsWritable() override { return writable_; }                         // slot 6
    bool IsErasable() override { return erasable_; }                         // slot 7
    std::int32_t GetDiscType() override { return discType_; }                // slot 8
    std::int32_t GetCategory() override { return category_; }                // slot 9
    std::int64_t GetCapacity() override;                                     // slot 10
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 11
    // The disc object that made it, with a reference.
    ICDR* GetDisc();

private:
    ~CDiscType_Impl() override;

    ICDR* disc_;
    IString* categoryName_;
    IString* typeName_;
    const std::int32_t category_;
    const std::int32_t discType_;
    const bool blank_;
    const bool writable_;
    const bool erasable_;
    const std::int64_t capacityParameter_;
};

} // namespace orbx
