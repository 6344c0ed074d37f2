#include "tavu/CJsonPrinter.h"

#include "tavu/CVariantArray.h"
#include "tavu/CVariantBoolean.h"
#include "tavu/CVariantDouble.h"
#include "tavu/CVariantInt64.h"
#include "tavu/CVariantMap.h"
#include "tavu/CVariantNull.h"
#include "tavu/CVariantString.h"
#include "tavu/cast.h"
#include "tavu/doubleText.h"
#include "tavu/numberConv.h"
#include "tavu/stringConv.h"

#include <cmath>

namespace tavu {

namespace {
void appendString(std::wstring& out, const String& text)
{
    String wide = toWChar(text);
    out.append(wideText(wide), static_cast<std::size_t>(wide.byteLength() / 2));
}

template <class T> const T* as(const IVariant* value)
{
    return dynamicCast<T>(const_cast<IVariant*>(value));
}
} // namespace

CJsonPrinter::CJsonPrinter(bool pretty) : pretty_(pretty) {}

String CJsonPrinter::print(const IVariant* value)
{
    std::wstring out;
    write(out, value);
    return fromWChar(out.data(), static_cast<std::int32_t>(out.size()));
}

String CJsonPrinter::printMap(const CVariantMap& map)
{
    std::wstring out;
    writeMap(out, map);
    return fromWChar(out.data(), static_cast<std::int32_t>(out.size()));
}

String CJsonPrinter::printArray(const CVariantArray& array)
{
    std::wstring out;
    writeArray(out, array);
    return fromWChar(out.data(), static_cast<std::int32_t>(out.size()));
}

String CJsonPrinter::escape(const String& text)
{
    std::wstring out;
    writeEscaped(out, text);
    return fromWChar(out.data(), static_cast<std::int32_t>(out.size()));
}

void CJsonPrinter::write(std::wstring& out, const IVariant* value)
{
    if (!value) return;
    if (const CVariantMap* map = as<CVariantMap>(value)) {
        writeMap(out, *map);
    } else if (const CVariantArray* array = as<CVariantArray>(value)) {
        writeArray(out, *array);
    } else if (const CVariantString* text = as<CVariantString>(value)) {
        out += L'"';
        writeEscaped(out, text->getValue());
        out += L'"';
    } else if (const CVariantInt64* integer = as<CVariantInt64>(value)) {
        appendString(out, tavu::toString(integer->getValue()));
    } else if (const CVariantBoolean* flag = as<CVariantBoolean>(value)) {
        out += flag->getValue() ? L"true" : L"false";
    } else if (const CVariantDouble* number = as<CVariantDouble>(value)) {
        const double d = number->getValue();
        if (std::isfinite(d)) appendString(out, toRoundTripString(d));
        else out += L"null";
    } else if (as<CVariantNull>(value)) {
        out += L"null";
    }
}

void CJsonPrinter::lineBreak(std::wstring& out) const
{
    out += L'\n';
    out.append(static_cast<std::size_t>(depth_), L'\t');
}

void CJsonPrinter::writeMap(std::wstring& out, const CVariantMap& map)
{
    out += L'{';
    if (pretty_) ++depth_;
    P<CArray> keys = map.keys();
    const std::int32_t count = keys->size();
    for (std::int32_t i = 0; i < count; ++i) {
        if (i != 0) out += L',';
        if (pretty_) lineBreak(out);
        String key(dynamicCast<IString>(keys->get(i)));
        out += L'"';
        writeEscaped(out, key);
        out += pretty_ ? L"\": " : L"\":";
        P<IVariant> value = map.get(key);
        write(out, value.get());
    }
    if (pretty_) {
        --depth_;
        if (count == 0) out += L'\n';
        lineBreak(out);
    }
    out += L'}';
}

void CJsonPrinter::writeArray(std::wstring& out, const CVariantArray& array)
{
    out += L'[';
    if (pretty_) ++depth_;
    const std::int32_t count = array.size();
    for (std::int32_t i = 0; i < count; ++i) {
        if (i != 0) out += L',';
        if (pretty_) lineBreak(out);
        write(out, array.get(i).get());
    }
    if (pretty_) {
        --depth_;
        if (count == 0) out += L'\n';
        lineBreak(out);
    }
    out += L']';
}

void CJsonPrinter::writeEscaped(std::wstring& out, const String& text)
{
    static const wchar_t Hex[] = L"0123456789abcdef";
    String wide = toWChar(text);
    const wchar_t* chars = wideText(wide);
    // UTF-16 units: length() counts characters, a surrogate pair as one.
    const std::int32_t length = wide.byteLength() / 2;
    out.reserve(out.size() + static_cast<std::size_t>(length));
    for (std::int32_t i = 0; i < length; ++i) {
        const wchar_t c = chars[i];
        switch (c) {
        case L'\\': out += L"\\\\"; break;
        case L'"': out += L"\\\""; break;
        case L'\b': out += L"\\b"; break;
        case L'\f': out += L"\\f"; break;
        case L'\n': out += L"\\n"; break;
        case L'\r': out += L"\\r"; break;
        case L'\t': out += L"\\t"; break;
        default:
            if (c < 0x20) {
                out += L"\\u00";
                out += Hex[c >> 4];
                out += Hex[c & 15];
            } else {
                out += c;
            }
        }
    }
}

} // namespace tavu
