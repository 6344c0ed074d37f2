#pragma once
// An immutable record of one kind's result of the quick file-system detection; the
// detection makes every decision, the record only carries it.
#include "core/CInterface_Impl.h"
#include "orbx/IQuickFilesystemInfo.h"

namespace orbx {

class CQuickFilesystemInfo final : public CInterface_Impl<IQuickFilesystemInfo, iid::QuickFilesystemInfo> {
public:
    CQuickFilesystemInfo(std::int32_t kind, std::int32_t state, std::int64_t valueA, std::int64_t valueB,
                         bool mainFilesystem)
        : state_(state), kind_(kind), valueA_(valueA), valueB_(valueB), main_(mainFilesystem)
    {
    }

    std::int32_t GetState() override { return state_; }                    // slot 3
    std::int32_t GetKind() override { return kind_; }                      // slot 4
    std::int64_t GetValueA() override { return valueA_; }                   // slot 5
    std::int64_t GetValueB() override { return valueB_; }                   // slot 6
    bool IsMainFilesystem() override { return main_; }                      // slot 7
    void DeletingDestructor(std::uint32_t flags) override;                  // slot 8

private:
    ~CQuickFilesystemInfo() override = default;

    const std::int32_t state_;
    const std::int32_t kind_;
    const std::int64_t valueA_;
    const std::int64_t valueB_;
    const bool main_;
};

} // namespace orbx
