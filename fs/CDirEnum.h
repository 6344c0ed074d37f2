#pragma once
// The walk over a directory's children that EnumChildren hands out: the children that answer
// interface number N (15 subdirectories, 17 files, 16 all), in insertion order, skipping
// removed ones. GetCount is the directory's counter of index C (0 files, 1 directories,
// 2 children). It holds the directory.
#include "core/CInterface_Impl.h"
#include "orbx/IEnum.h"
#include "orbx/Ref.h"
#include "fs/CISODirectory.h"

#include <new>

namespace orbx {

template <std::int32_t N, int C>
class CDirEnum final : public CInterface_Impl<IEnum, iid::Enum> {
public:
    explicit CDirEnum(CISODirectory* directory, std::size_t index = 0) : directory_(directory), index_(index)
    {
        HasMore();
    }

    std::int32_t GetCount() override { return directory_->GetCounter(C); }   // slot 3

    bool HasMore() override                                                 // slot 4
    {
        const auto& children = directory_->GetChildren();
        for (; index_ < children.size(); ++index_) {
            void* p = nullptr;
            if (children[index_] && children[index_]->QueryInterface(N, &p)) {
                static_cast<IInterface*>(p)->Release();
                return true;
            }
        }
        return false;
    }

    void Reset() override                                                   // slot 5
    {
        index_ = 0;
        HasMore();
    }

    IInterface* Next(std::int32_t interfaceNumber) override                 // slot 6
    {
        if (!HasMore())
            return nullptr;
        CISONode* child = directory_->GetChildren()[index_].get();
        ++index_;
        HasMore();
        void* out = nullptr;
        child->QueryInterface(interfaceNumber, &out);
        return static_cast<IInterface*>(out);
    }

    IEnum* Clone() override { return new (std::nothrow) CDirEnum(directory_.get(), index_); }  // slot 7

    void DeletingDestructor(std::uint32_t flags) override                   // slot 8
    {
        if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
            delete this;
        else
            this->~CDirEnum();
    }

private:
    ~CDirEnum() override = default;

    Ref<CISODirectory> directory_;
    std::size_t index_;
};

} // namespace orbx
