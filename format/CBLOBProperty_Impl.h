#pragma once
// One named byte blob: a referenced name and a copy of the bytes it was given. Only the
// reference count is interlocked.
#include "core/CThreadSafeInterface_Impl.h"
#include "orbx/IBLOBProperty.h"

#include <memory>

namespace orbx {

class CBLOBProperty_Impl final : public CThreadSafeInterface_Impl<IBLOBProperty, iid::BLOBProperty> {
public:
    // The largest size the property stores: its block is one allocation measured in 32 bits.
    static constexpr std::uint64_t MaxSize = 0xFFFFFFFFull;

    // References name and copies the bytes. Throws std::length_error for a size above
    // MaxSize or bytes missing, and std::bad_alloc when the copy cannot be allocated.
    CBLOBProperty_Impl(IString* name, const void* data, std::uint64_t size);

    const wchar_t* GetNameW() override;                                      // slot 3
    IString* GetName() override;                                             // slot 4
    const void* GetData() override { return data_.get(); }                   // slot 5
    std::uint64_t GetSize() override { return size_; }                       // slot 6
    bool SetData(const void* data, std::uint64_t size) override;             // slot 7
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 8

private:
    ~CBLOBProperty_Impl() override;

    IString* name_;
    std::unique_ptr<unsigned char[]> data_;
    std::uint64_t size_ = 0;
};

} // namespace orbx
