#pragma once
// A fragment: a disc address, the stream of its blocks, its kind bits and its weight.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IDiscImageFragment.h"
#include "orbx/IBlockReadStream.h"

namespace orbx {

class CDiscImageFragment_Impl : public CInterface_Impl<IDiscImageFragment, iid::DiscImageFragment> {
public:
    // Takes a reference on the stream.
    CDiscImageFragment_Impl(std::int64_t start, IBlockReadStream* stream, std::int32_t kind, double weight)
        : start_(start), stream_(stream), kind_(kind), weight_(weight)
    {
    }

    std::int64_t GetStart() override { return start_; }
    IBlockReadStream* GetStream() override { return Ref<IBlockReadStream>(stream_).detach(); }
    std::int32_t GetKind() override { return kind_; }
    double GetWeight() override { return weight_; }
    void DeletingDestructor(std::uint32_t flags) override
    {
        if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
            delete this;
        else
            this->~CDiscImageFragment_Impl();
    }

    // Only while the image is being built, before any consumer sees the fragment.
    void SetWeight(double weight) { weight_ = weight; }

protected:
    ~CDiscImageFragment_Impl() override = default;

private:
    std::int64_t start_;
    Ref<IBlockReadStream> stream_;
    std::int32_t kind_;
    double weight_;
};

} // namespace orbx
