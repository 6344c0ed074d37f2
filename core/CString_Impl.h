#pragma once
// The library's IString: both forms in one block, the narrow bytes with their terminator
// directly followed by the wide units with theirs.
#include "core/CThreadSafeInterface_Impl.h"
#include "orbx/IString.h"

#include <cstdint>

namespace orbx {

class CString_Impl final : public CThreadSafeInterface_Impl<IString, iid::String> {
public:
    // The narrow form is text unchanged; the wide form is converted with codePage, or with
    // the ANSI code page when codePage converts nothing. length kToTerminator (all bits
    // set) means up to the terminator. Null when memory runs out.
    static CString_Impl* fromNarrow(const char* text, std::uint32_t codePage, std::uint32_t length);
    // The wide form is text unchanged; the narrow form is converted likewise. A negative
    // length means up to the terminator.
    static CString_Impl* fromWide(const wchar_t* text, std::uint32_t codePage, std::int32_t length);

    std::uint32_t GetLength() override;                                      // slot 3
    const char* GetA() override { return narrow_; }                          // slot 4
    const wchar_t* GetW() override { return wide_; }                         // slot 5
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 6

private:
    CString_Impl(char* block, char* narrow, wchar_t* wide, std::uint32_t wideLength)
        : block_(block), narrow_(narrow), wide_(wide), wideLength_(wideLength) {}
    ~CString_Impl() override;

    char* block_;
    const char* narrow_;
    const wchar_t* wide_;
    std::uint32_t wideLength_;
};

} // namespace orbx
