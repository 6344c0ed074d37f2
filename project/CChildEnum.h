#pragma once
// The walk over a folder's name list that EnumChildren hands out. It reads the live list:
// after Next it stands on the next child that it takes (held, so that its place is found
// again after the list changed), so children added later show up when the walk reaches their
// place, and removing the child just returned is safe. Once at the end it stays there until
// Reset. It holds the folder.
#include "core/CInterface_Impl.h"
#include "orbx/IEnum.h"
#include "orbx/Ref.h"
#include "project/CDataFolder.h"

#include <cstdint>

namespace orbx {

class CChildEnum final : public CInterface_Impl<IEnum, iid::Enum> {
public:
    // mask: 1 files, 2 folders, 3 files and folders, 4 links, 5 links and files, 6 links and
    // folders, any other value every child.
    CChildEnum(CDataFolder* folder, std::int32_t mask);

    std::int32_t GetCount() override;                                        // slot 3
    bool HasMore() override;                                                 // slot 4
    void Reset() override;                                                   // slot 5
    IInterface* Next(std::int32_t interfaceNumber) override;                 // slot 6
    IEnum* Clone() override;                                                 // slot 7
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 8

private:
    ~CChildEnum() override = default;

    using Position = DataChildSet::const_iterator;

    bool taken(const CDataNode* node) const;
    // Where the walk stands in the list as it is now.
    Position position();
    // Moves to the first taken child from at on and remembers it.
    Position settle(Position at);

    Ref<CDataFolder> folder_;
    std::uint32_t kinds_;  // bits 1 << NodeKind
    // The walk stands at mark_ (after it when past_), at the start without a mark, or at the
    // end.
    Ref<CDataNode> mark_;
    bool past_ = false;
    bool atEnd_ = false;
    // The position found last, valid while the folder's generation is unchanged.
    Position cached_{};
    std::uint64_t cachedGeneration_ = 0;
    bool cacheValid_ = false;
};

} // namespace orbx
