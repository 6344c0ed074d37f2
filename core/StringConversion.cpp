#include "core/StringConversion.h"

#include "core/Win32.h"

#include "tavu/utfConversion.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace orbx {

namespace {

// The base library hands out new[] buffers; these callers free with free().
template <class Unit> Unit* toMalloc(const Unit* text, std::size_t units)
{
    auto* copy = static_cast<Unit*>(std::malloc((units + 1) * sizeof(Unit)));
    if (copy) {
        std::memcpy(copy, text, units * sizeof(Unit));
        copy[units] = 0;
    }
    return copy;
}

} // namespace

char* WideToMultiByte(char* out, const wchar_t* text, std::int32_t outSize, std::uint32_t codePage)
{
    if (!out || !text)
        return nullptr;
    if (outSize > 0)
        out[0] = 0;
    if (WideCharToMultiByte(codePage, 0, text, -1, out, outSize, nullptr, nullptr) == 0)
        return nullptr;
    return out;
}

char* Utf16ToUtf8Alloc(const wchar_t* text, std::int32_t byteLength, std::uint32_t* outLength)
{
    try {
        std::int32_t bytes = 0;
        std::unique_ptr<std::uint8_t[]> utf8(tavu::utf16ToUtf8(text, byteLength, &bytes));
        if (!utf8)
            return nullptr;
        if (outLength)
            *outLength = static_cast<std::uint32_t>(bytes);
        return toMalloc(reinterpret_cast<const char*>(utf8.get()), std::size_t(bytes));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

wchar_t* Utf8ToUtf16Alloc(const char* text, std::int32_t byteLength, std::uint32_t* outLength)
{
    try {
        std::int32_t bytes = 0;
        std::unique_ptr<std::uint16_t[]> utf16(tavu::utf8ToUtf16(text, byteLength, &bytes));
        if (!utf16)
            return nullptr;
        std::size_t units = std::size_t(bytes) / 2;
        if (outLength)
            *outLength = static_cast<std::uint32_t>(units);
        return toMalloc(reinterpret_cast<const wchar_t*>(utf16.get()), units);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::size_t mbstowcs_wrapper(wchar_t* out, const char* text, std::size_t count)
{
    return std::mbstowcs(out, text, count);
}

std::size_t wcstombs_wrapper(char* out, const wchar_t* text, std::size_t count)
{
    return std::wcstombs(out, text, count);
}

} // namespace orbx
