#pragma once
// The library's IModePage: the page bytes in a block the object owns.
#include "orbx/InterfaceNumbers.h"
#include "orbx/IModePage.h"

#include <atomic>
#include <cstdint>

namespace orbx {

class CModePage_Impl final : public IModePage {
public:
    // length bytes, not cleared: the maker copies the page into them. Null when memory
    // runs out. Count 1.
    static CModePage_Impl* create(std::uint32_t length, std::uint32_t pageCode, std::uint32_t subpage);

    std::int32_t AddRef() override;                                          // slot 0
    // 1 while the object lives, 0 once this call has destroyed it.
    std::int32_t Release() override;                                         // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2
    std::uint8_t* GetData() override { return data_; }                      // slot 3
    std::uint32_t GetLength() override { return length_; }                  // slot 4
    std::uint32_t GetPageCode() override { return pageCode_; }               // slot 5
    std::uint32_t GetSubpage() override { return subpage_; }                 // slot 6
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 7

private:
    CModePage_Impl(std::uint8_t* data, std::uint32_t length, std::uint32_t pageCode, std::uint32_t subpage)
        : pageCode_(pageCode), subpage_(subpage), data_(data), length_(length) {}
    ~CModePage_Impl();

    std::atomic<std::int32_t> count_{1};
    std::uint32_t pageCode_;
    std::uint32_t subpage_;
    std::uint8_t* data_;
    std::uint32_t length_;
};

} // namespace orbx
