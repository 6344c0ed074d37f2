#pragma once
// Writes a variant tree as JSON text (RFC 8259), compact on one line or pretty with line
// feeds and one tab per nesting level. Map entries come in key order. Doubles are written so
// that they read back unchanged, always with a point or an exponent; non-finite doubles,
// which JSON cannot express, are written as null.
#include "tavu/CObject.h"
#include "tavu/String.h"

#include <cstdint>
#include <string>

namespace tavu {

class IVariant;
class CVariantArray;
class CVariantMap;

class CJsonPrinter : public CObject {
public:
    explicit CJsonPrinter(bool pretty);

    // value is borrowed and may be null; a null value or one of no known kind gives the
    // empty text. One printer serves one thread at a time.
    String print(const IVariant* value);
    String printMap(const CVariantMap& map);
    String printArray(const CVariantArray& array);
    // The text with quote, backslash and every character below U+0020 escaped, the named
    // ones as \b \f \n \r \t and the others as \u00XX.
    static String escape(const String& text);

private:
    void write(std::wstring& out, const IVariant* value);
    void writeMap(std::wstring& out, const CVariantMap& map);
    void writeArray(std::wstring& out, const CVariantArray& array);
    void lineBreak(std::wstring& out) const;
    static void writeEscaped(std::wstring& out, const String& text);

    const bool pretty_;
    std::int32_t depth_ = 0;
};

} // namespace tavu
