#include "core/CString_Impl.h"

#include "core/Win32.h"
#include "core/u16string.h"

#include <cstdlib>
#include <cstring>
#include <new>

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

} // namespace

CString_Impl* CString_Impl::fromNarrow(const char* text, std::uint32_t codePage, std::uint32_t length)
{
    if (!text)
        text = "";
    if (length == 0xFFFFFFFFu)
        length = static_cast<std::uint32_t>(std::strlen(text));
    if (length > kMaxLength)
        return nullptr;
    // No byte of any code page makes more than one UTF-16 unit: the text is converted once,
    // straight into room for as many units as it has bytes, and the room it did not need
    // is given back. Every project node's name and source pass through here.
    std::size_t offset = wideOffset(length);
    char* block = static_cast<char*>(std::malloc(offset + (std::size_t(length) + 1) * sizeof(wchar_t)));
    if (!block)
        return nullptr;
    std::memcpy(block, text, length);
    block[length] = 0;
    wchar_t* wide = reinterpret_cast<wchar_t*>(block + offset);
    const int room = static_cast<int>(length);
    int written = length ? MultiByteToWideChar(codePage, 0, text, room, wide, room) : 0;
    if (written == 0 && length)
        written = MultiByteToWideChar(CP_ACP, 0, text, room, wide, room);
    wide[written] = 0;
    if (std::uint32_t(written) < length) {
        if (char* fitted = static_cast<char*>(std::realloc(block, offset + (std::size_t(written) + 1) * sizeof(wchar_t))))
            block = fitted;
        wide = reinterpret_cast<wchar_t*>(block + offset);
    }
    CString_Impl* s = new (std::nothrow) CString_Impl(block, block, wide, static_cast<std::uint32_t>(written));
    if (!s)
        std::free(block);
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
    int m = units ? WideCharToMultiByte(codePage, 0, text, static_cast<int>(units), nullptr, 0, nullptr, nullptr) : 0;
    if (m == 0 && units) {
        codePage = CP_ACP;
        m = WideCharToMultiByte(codePage, 0, text, static_cast<int>(units), nullptr, 0, nullptr, nullptr);
    }
    std::size_t offset = wideOffset(std::size_t(m));
    char* block = static_cast<char*>(std::malloc(offset + (std::size_t(units) + 1) * sizeof(wchar_t)));
    if (!block)
        return nullptr;
    wchar_t* wide = reinterpret_cast<wchar_t*>(block + offset);
    std::memcpy(wide, text, std::size_t(units) * sizeof(wchar_t));
    wide[units] = 0;
    int written = m ? WideCharToMultiByte(codePage, 0, text, static_cast<int>(units), block, m, nullptr, nullptr) : 0;
    block[written] = 0;
    CString_Impl* s = new (std::nothrow) CString_Impl(block, block, wide, units);
    if (!s)
        std::free(block);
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

CString_Impl::~CString_Impl()
{
    std::free(block_);
}

} // namespace orbx
