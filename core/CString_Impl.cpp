#include "core/CString_Impl.h"

#include "core/CodePage.h"
#include "core/Win32.h"
#include "core/u16string.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace orbx {

namespace {

// Windows counts in int; longer texts than that are not made.
constexpr std::uint32_t kMaxLength = 0x3FFFFFFFu;

// The wide part starts at the first even offset after the narrow terminator, so that its
// units are aligned for the host that reads them.
std::size_t wideOffset(std::size_t narrowBytes)
{
    return (narrowBytes + 1 + 1) & ~std::size_t(1);
}

// Most texts are ASCII, which the ANSI code pages and UTF-8 both keep unit for byte: such a
// text needs none of the system's conversions (two calls for each form).
bool keepsAscii(std::uint32_t codePage)
{
    return codePage == static_cast<std::uint32_t>(CodePage::Ansi) || codePage == static_cast<std::uint32_t>(CodePage::Utf8);
}

template <class Unit>
bool isAscii(const Unit* text, std::uint32_t length)
{
    using Unsigned = std::make_unsigned_t<Unit>;
    Unsigned any = 0;
    for (std::uint32_t i = 0; i < length; ++i)
        any |= static_cast<Unsigned>(text[i]);
    return any < 0x80;
}

} // namespace

void* CString_Impl::operator new(std::size_t size, std::size_t text, const std::nothrow_t&) noexcept
{
    return size + text < size ? nullptr : std::malloc(size + text);
}

void CString_Impl::operator delete(void* block)
{
    std::free(block);
}

CString_Impl* CString_Impl::make(std::size_t narrowBytes, std::size_t wideUnits)
{
    const std::size_t offset = wideOffset(narrowBytes);
    CString_Impl* s = new (offset + (wideUnits + 1) * sizeof(wchar_t), std::nothrow) CString_Impl(nullptr, nullptr);
    if (!s)
        return nullptr;
    // The object's size is even, so the wide units stay aligned behind it.
    static_assert(sizeof(CString_Impl) % alignof(wchar_t) == 0);
    s->narrow_ = reinterpret_cast<char*>(s + 1);
    s->wide_ = reinterpret_cast<wchar_t*>(s->narrow_ + offset);
    s->narrow_[narrowBytes] = 0;
    s->wide_[0] = 0;
    return s;
}

CString_Impl* CString_Impl::fromNarrow(const char* text, std::uint32_t codePage, std::uint32_t length)
{
    if (!text)
        text = "";
    if (length == 0xFFFFFFFFu)
        length = static_cast<std::uint32_t>(std::strlen(text));
    if (length > kMaxLength)
        return nullptr;
    // No byte of any code page makes more than one UTF-16 unit: the text is converted once,
    // straight into room for as many units as it has bytes. Every project node's name and
    // source pass through here.
    CString_Impl* s = make(length, length);
    if (!s)
        return nullptr;
    std::memcpy(s->narrow_, text, length);
    int written = static_cast<int>(length);
    if (keepsAscii(codePage) && isAscii(text, length)) {
        for (std::uint32_t i = 0; i < length; ++i)
            s->wide_[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    } else if (length) {
        const int room = static_cast<int>(length);
        written = MultiByteToWideChar(codePage, 0, text, room, s->wide_, room);
        if (written == 0)
            written = MultiByteToWideChar(CP_ACP, 0, text, room, s->wide_, room);
    }
    s->wide_[written] = 0;
    s->wideLength_ = static_cast<std::uint32_t>(written);
    return s;
}

CString_Impl* CString_Impl::fromWide(const wchar_t* text, std::uint32_t codePage, std::int32_t length)
{
    if (!text)
        text = L"";
    std::uint32_t units = length < 0 ? static_cast<std::uint32_t>(u16strlen(text))
                                     : static_cast<std::uint32_t>(length);
    if (units > kMaxLength)
        return nullptr;
    const bool ascii = keepsAscii(codePage) && isAscii(text, units);
    int m = ascii ? static_cast<int>(units)
                  : units ? WideCharToMultiByte(codePage, 0, text, static_cast<int>(units), nullptr, 0, nullptr, nullptr) : 0;
    if (m == 0 && units) {
        codePage = CP_ACP;
        m = WideCharToMultiByte(codePage, 0, text, static_cast<int>(units), nullptr, 0, nullptr, nullptr);
    }
    CString_Impl* s = make(std::size_t(m), units);
    if (!s)
        return nullptr;
    std::memcpy(s->wide_, text, std::size_t(units) * sizeof(wchar_t));
    s->wide_[units] = 0;
    s->wideLength_ = units;
    int written = m;
    if (ascii) {
        for (std::uint32_t i = 0; i < units; ++i)
            s->narrow_[i] = static_cast<char>(text[i]);
    } else {
        written = m ? WideCharToMultiByte(codePage, 0, text, static_cast<int>(units), s->narrow_, m, nullptr, nullptr) : 0;
    }
    s->narrow_[written] = 0;
    return s;
}

std::uint32_t CString_Impl::GetLength()
{
    return wideLength_;
}

void CString_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CString_Impl();
}

CString_Impl::~CString_Impl() = default;

} // namespace orbx
