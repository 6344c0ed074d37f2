#pragma once
// The library's IString: one block that holds the object, then the narrow bytes with their
// terminator, then the wide units with theirs.
#include "core/CThreadSafeInterface_Impl.h"
#include "orbx/IString.h"

#include <cstddef>
#include <cstdint>
#include <new>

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

    // The object and its text, in one block; null without memory.
    static void* operator new(std::size_t size, std::size_t text, const std::nothrow_t&) noexcept;
    static void operator delete(void* block);

private:
    // narrowBytes and wideUnits without their terminators; the object's text is left to
    // the maker, which sets the wide length it wrote.
    static CString_Impl* make(std::size_t narrowBytes, std::size_t wideUnits);
    CString_Impl(char* narrow, wchar_t* wide) noexcept : narrow_(narrow), wide_(wide) {}
    ~CString_Impl() override;

    char* narrow_;
    wchar_t* wide_;
    std::uint32_t wideLength_ = 0;
};

} // namespace orbx
