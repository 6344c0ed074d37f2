#include "tavu/win32/shellIdURI.h"

#include "tavu/CParseError.h"
#include "tavu/CURI.h"
#include "tavu/CURIFormatError.h"
#include "tavu/CURITypeNotSupportedError.h"
#include "tavu/String.h"
#include "tavu/hexBytes.h"
#include "tavu/stringConv.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tavu::win32 {

namespace {

// Each item starts with its own size, which counts these two bytes.
constexpr std::size_t ItemSizeField = sizeof(USHORT);
// The most data an item's 16-bit size can count.
constexpr std::size_t MaxItemData = 0xFFFF - ItemSizeField;
constexpr char HexDigits[] = "0123456789abcdef";

} // namespace

P<IURI> itemIDListToURI(const CItemIDList& list, bool asFolder)
{
    std::string text = "shellid:";
    const auto* item = reinterpret_cast<const std::uint8_t*>(list.raw());
    while (item) {
        USHORT size = 0;
        std::memcpy(&size, item, sizeof size);
        if (size < ItemSizeField) break;
        text += '/';
        for (std::size_t i = ItemSizeField; i < size; ++i) {
            text += HexDigits[item[i] >> 4];
            text += HexDigits[item[i] & 0x0F];
        }
        item += size;
    }
    if (text == "shellid:" || (asFolder && text.back() != '/')) text += '/';
    return P<IURI>::adopt(new CURI(String(text.c_str())));
}

P<IURI> makeShellIdURI(const ITEMIDLIST* list, bool asFolder)
{
    return itemIDListToURI(CItemIDList(const_cast<ITEMIDLIST*>(list), true), asFolder);
}

P<CItemIDList> uriToItemIDList(const IURI& uri)
{
    if (!uri.isScheme(String("shellid"))) throw CURITypeNotSupportedError(&uri);
    String path = toWChar(uri.getPath());
    const wchar_t* text = path.isNull() ? L"" : wideText(path);
    std::size_t length = path.isNull() ? 0 : static_cast<std::size_t>(path.length());
    if (length > 1 && text[length - 1] == L'/') --length;
    P<CItemIDList> list = P<CItemIDList>::adopt(new CItemIDList);
    if (length == 0 || text[0] != L'/') throw CURIFormatError(&uri);
    std::vector<std::uint8_t> item;
    std::size_t at = 1;
    while (at < length) {
        std::size_t end = at;
        while (end < length && text[end] != L'/') ++end;
        std::size_t bytes = (end - at) / 2;
        if (bytes > MaxItemData) throw CURIFormatError(&uri);
        item.assign(ItemSizeField + bytes, 0);
        for (std::size_t i = 0; i < bytes; ++i) {
            std::int32_t high = hexDigitValue(text[at + 2 * i]);
            std::int32_t low = hexDigitValue(text[at + 2 * i + 1]);
            if (high < 0 || low < 0) throw CParseError("Error parsing hex data.");
            item[ItemSizeField + i] = static_cast<std::uint8_t>(high << 4 | low);
        }
        auto size = static_cast<USHORT>(item.size());
        std::memcpy(item.data(), &size, sizeof size);
        list->appendItem(reinterpret_cast<const SHITEMID*>(item.data()));
        if (end >= length) break;
        at = end + 1;
    }
    return list;
}

} // namespace tavu::win32
