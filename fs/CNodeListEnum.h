#pragma once
// IEnum over a list of nodes taken when it is made: later changes of the list do not move
// it, and it holds every node it lists.
#include "core/CInterface_Impl.h"
#include "orbx/IEnum.h"
#include "orbx/Ref.h"
#include "fs/CISONode.h"

#include <new>
#include <vector>

namespace orbx {

class CNodeListEnum final : public CInterface_Impl<IEnum, iid::Enum> {
public:
    explicit CNodeListEnum(std::vector<Ref<CISONode>> nodes, std::size_t index = 0)
        : nodes_(std::move(nodes)), index_(index)
    {
    }

    std::int32_t GetCount() override { return std::int32_t(nodes_.size()); }  // slot 3
    bool HasMore() override { return index_ < nodes_.size(); }             // slot 4
    void Reset() override { index_ = 0; }                                  // slot 5

    IInterface* Next(std::int32_t interfaceNumber) override                // slot 6
    {
        if (index_ >= nodes_.size())
            return nullptr;
        void* out = nullptr;
        nodes_[index_++]->QueryInterface(interfaceNumber, &out);
        return static_cast<IInterface*>(out);
    }

    IEnum* Clone() override { return new (std::nothrow) CNodeListEnum(nodes_, index_); }  // slot 7

    void DeletingDestructor(std::uint32_t flags) override                  // slot 8
    {
        if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
            delete this;
        else
            this->~CNodeListEnum();
    }

private:
    ~CNodeListEnum() override = default;

    std::vector<Ref<CISONode>> nodes_;
    std::size_t index_;
};

} // namespace orbx
