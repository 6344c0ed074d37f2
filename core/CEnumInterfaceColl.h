#pragma once
// IEnum over a range of interface pointers that another object owns. The owner (may be
// null) is referenced so that the range outlives the enumerator.
#include "core/CInterface_Impl.h"
#include "orbx/IEnum.h"

#include <iterator>
#include <new>

namespace orbx {

template <class It>
class CEnumInterfaceColl : public CInterface_Impl<IEnum, iid::Enum> {
public:
    // Adds a reference to owner when it is not null.
    CEnumInterfaceColl(It begin, It end, It current, IInterface* owner)
        : begin_(begin), end_(end), current_(current),
          count_(static_cast<std::int32_t>(std::distance(begin, end))), owner_(owner)
    {
        if (owner_)
            owner_->AddRef();
    }

    std::int32_t GetCount() override                                        // slot 3
    {
        std::int32_t n = 0;
        for (It i = begin_; i != end_; ++i)
            ++n;
        return n;
    }

    bool HasMore() override { return current_ != end_; }                    // slot 4

    void Reset() override { current_ = begin_; }                            // slot 5

    IInterface* Next(std::int32_t interfaceNumber) override                 // slot 6
    {
        if (current_ == end_)
            return nullptr;
        void* out = nullptr;
        IInterface* element = *current_;
        ++current_;
        if (!element || !element->QueryInterface(interfaceNumber, &out))
            return nullptr;
        return static_cast<IInterface*>(out);
    }

    IEnum* Clone() override                                                 // slot 7
    {
        return new (std::nothrow) CEnumInterfaceColl(begin_, end_, current_, rangeKeeper());
    }

    void DeletingDestructor(std::uint32_t flags) override                   // slot 8
    {
        if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
            delete this;
        else
            this->~CEnumInterfaceColl();
    }

protected:
    ~CEnumInterfaceColl() override
    {
        if (owner_)
            owner_->Release();
    }

    // What a clone references to keep the range alive.
    virtual IInterface* rangeKeeper() { return owner_; }

    void setRange(It begin, It end)
    {
        begin_ = current_ = begin;
        end_ = end;
        count_ = static_cast<std::int32_t>(std::distance(begin, end));
    }

private:
    It begin_;
    It end_;
    It current_;
    std::int32_t count_;
    IInterface* owner_;
};

} // namespace orbx
