#pragma once
// The text value of the library: one counted pointer to an immutable string object, never
// null (a missing text is the shared null string, which differs from an empty text).
// Literals are referenced, not copied; run-time pointers are copied.
#include "tavu/IString.h"
#include "tavu/P.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tavu {

class String {
public:
    // The shared empty UTF-8 string (isNull() is true).
    String();
    String(const String& other) = default;
    // The moved-from value holds the shared empty UTF-8 string.
    String(String&& other) noexcept;
    String(const P<IString>& string);
    String(P<IString>&& string);
    String(IString* string);

    // Run-time narrow text (code page): copied. Null gives the shared empty code-page string.
    template <class T, std::enable_if_t<std::is_same_v<T, const char*> || std::is_same_v<T, char*>, int> = 0>
    String(T text) : p_(fromNarrowPointer(text)) {}
    // A narrow literal (code page): referenced, not copied.
    template <std::size_t N> String(const char (&literal)[N]) : p_(fromNarrowLiteral(literal)) {}
    // A writable narrow buffer is copied, never referenced.
    template <std::size_t N> String(char (&buffer)[N]) : p_(fromNarrowPointer(buffer)) {}

    // Run-time wide text: copied. Null gives the shared empty wide string.
    template <class T, std::enable_if_t<std::is_same_v<T, const wchar_t*> || std::is_same_v<T, wchar_t*>, int> = 0>
    String(T text) : p_(fromWidePointer(text)) {}
    // A wide literal: referenced, not copied.
    template <std::size_t N> String(const wchar_t (&literal)[N]) : p_(fromWideLiteral(literal)) {}
    template <std::size_t N> String(wchar_t (&buffer)[N]) : p_(fromWidePointer(buffer)) {}

    // Zero-terminated UTF-32 text: copied. Null gives the shared empty UTF-32 string.
    String(const std::uint32_t* text);

    String& operator=(const String& other) = default;
    String& operator=(String&& other) noexcept;

    // A process-wide empty UTF-8 string that is not the null string.
    static String emptyUTF8();

    IString* get() const { return p_.get(); }
    IString* operator->() const { return p_.get(); }
    const P<IString>& pointer() const { return p_; }

    std::int32_t length() const { return p_->length(); }
    bool isEmpty() const { return p_->isEmpty(); }
    bool isNull() const { return p_->isNull(); }
    const std::uint8_t* data() const { return p_->data(); }
    std::int32_t byteLength() const { return p_->byteLength(); }
    std::uint32_t hashCode() const { return p_->hashCode(); }

    String operator+(const String& other) const;
    String operator+(const wchar_t* text) const;
    String operator+(const char* text) const;
    String& operator+=(const String& other);
    String& operator+=(const wchar_t* text);
    String& operator+=(const char* text);

    // From a position up to, not including, another; the end constant means the end.
    String substring(StringPosition from, StringPosition to) const;
    // From an index up to, not including, an end index (not a count); -1 means the end.
    String substring(std::int32_t fromIndex, std::int32_t toIndex) const;
    String replaceAll(const String& from, const String& to) const;
    String replaceAll(const char* from, const char* to) const;
    // The lower-case copy.
    String mapCase() const;

    // Code-point order, -1, 0 or 1.
    std::int32_t compare(const String& other) const;
    bool operator==(const String& other) const;
    bool operator==(const char* text) const;
    bool operator==(const wchar_t* text) const;
    bool operator<(const String& other) const { return compare(other) < 0; }

private:
    static P<IString> fromNarrowPointer(const char* text);
    static P<IString> fromNarrowLiteral(const char* literal);
    static P<IString> fromWidePointer(const wchar_t* text);
    static P<IString> fromWideLiteral(const wchar_t* literal);

    P<IString> p_;
};

String operator+(const wchar_t* text, const String& string);
String operator+(const char* text, const String& string);

// A StringList given with count -1 ends at its first null string.
inline bool arrayViewEnd(const String& s) { return s.isNull(); }

} // namespace tavu
