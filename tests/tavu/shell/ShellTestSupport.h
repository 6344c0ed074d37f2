#pragma once
// Small helpers of the shell tests: raw item-id lists from byte tables and texts as UTF-8.
#include "tavu/String.h"
#include "tavu/stringConv.h"
#include "tavu/win32/windowsApi.h"

#include <shtypes.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace shelltest {

inline std::string utf8(const tavu::String& s)
{
    if (s.isNull()) return "<null>";
    tavu::String u = tavu::toUTF8(s);
    return std::string(reinterpret_cast<const char*>(u.data()), static_cast<std::size_t>(u.byteLength()));
}

// A list of items with the given data sizes; each data byte is its item's number.
inline std::vector<std::uint8_t> rawList(std::initializer_list<std::uint16_t> itemSizes)
{
    std::vector<std::uint8_t> bytes;
    std::uint8_t number = 1;
    for (std::uint16_t cb : itemSizes) {
        bytes.push_back(static_cast<std::uint8_t>(cb & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(cb >> 8));
        for (std::uint16_t i = 2; i < cb; ++i) bytes.push_back(number);
        ++number;
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

inline ITEMIDLIST* asList(std::vector<std::uint8_t>& bytes)
{
    return reinterpret_cast<ITEMIDLIST*>(bytes.data());
}

inline std::vector<std::uint8_t> bytesOf(const void* list, std::size_t count)
{
    const auto* p = static_cast<const std::uint8_t*>(list);
    return std::vector<std::uint8_t>(p, p + count);
}

} // namespace shelltest
