#include "tavu/win32/shellIdURI.h"

#include "tavu/CURI.h"
#include "tavu/String.h"

#include <cstdint>
#include <string>

namespace tavu::win32 {

namespace {

// Each item starts with its own size, which counts these two bytes.
constexpr std::size_t ItemSizeField = sizeof(USHORT);
constexpr char HexDigits[] = "0123456789abcdef";

} // namespace

P<IURI> makeShellIdURI(const ITEMIDLIST* list, bool asFolder)
{
    std::string text = "shellid:";
    const auto* item = reinterpret_cast<const std::uint8_t*>(list);
    while (item) {
        USHORT size = 0;
        memcpy(&size, item, sizeof size);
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

} // namespace tavu::win32
