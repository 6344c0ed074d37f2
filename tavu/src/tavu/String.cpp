#include "tavu/String.h"

#include "tavu/CCPString.h"
#include "tavu/CUTF32String.h"
#include "tavu/CWCharString.h"
#include "tavu/emptyStrings.h"

namespace tavu {

namespace {
P<IString> orEmpty(IString* s)
{
    return s ? P<IString>(s) : getEmptyUTF8String();
}
}

String::String() : p_(getEmptyUTF8String()) {}

String::String(String&& other) noexcept : p_(std::move(other.p_))
{
    other.p_ = getEmptyUTF8String();
}

String::String(const P<IString>& string) : p_(orEmpty(string.get())) {}

String::String(P<IString>&& string) : p_(std::move(string))
{
    if (!p_) p_ = getEmptyUTF8String();
}

String::String(IString* string) : p_(orEmpty(string)) {}

String::String(const std::uint32_t* text)
    : p_(text ? P<IString>::adopt(new CUTF32String(text, -1, StorageMode::copy)) : getEmptyUTF32String())
{
}

String& String::operator=(String&& other) noexcept
{
    if (this != &other) {
        p_ = std::move(other.p_);
        other.p_ = getEmptyUTF8String();
    }
    return *this;
}

P<IString> String::fromNarrowPointer(const char* text)
{
    if (!text) return getEmptyCPString();
    return P<IString>::adopt(new CCPString(reinterpret_cast<const std::uint8_t*>(text), -1, -1, StorageMode::copy));
}

P<IString> String::fromNarrowLiteral(const char* literal)
{
    return P<IString>::adopt(new CCPString(reinterpret_cast<const std::uint8_t*>(literal), -1, -1, StorageMode::reference));
}

P<IString> String::fromWidePointer(const wchar_t* text)
{
    if (!text) return getEmptyWCharString();
    return P<IString>::adopt(new CWCharString(text, -1, -1, StorageMode::copy));
}

P<IString> String::fromWideLiteral(const wchar_t* literal)
{
    return P<IString>::adopt(new CWCharString(literal, -1, -1, StorageMode::reference));
}

String String::emptyUTF8()
{
    return String(getEmptyNonNullUTF8String());
}

String String::operator+(const String& other) const { return String(p_->append(other.get())); }
String String::operator+(const wchar_t* text) const { return String(p_->append(text)); }
String String::operator+(const char* text) const { return String(p_->append(text)); }

String& String::operator+=(const String& other)
{
    *this = *this + other;
    return *this;
}

String& String::operator+=(const wchar_t* text)
{
    *this = *this + text;
    return *this;
}

String& String::operator+=(const char* text)
{
    *this = *this + text;
    return *this;
}

String operator+(const wchar_t* text, const String& string) { return String(string->prepend(text)); }
String operator+(const char* text, const String& string) { return String(string->prepend(text)); }

String String::substring(StringPosition from, StringPosition to) const { return String(p_->substring(from, to)); }
String String::substring(std::int32_t fromIndex, std::int32_t toIndex) const { return String(p_->substring(fromIndex, toIndex)); }
String String::replaceAll(const String& from, const String& to) const { return String(p_->replaceAll(from.get(), to.get())); }
String String::replaceAll(const char* from, const char* to) const { return String(p_->replaceAll(from, to)); }
String String::mapCase() const { return String(p_->toLowerCase()); }

std::int32_t String::compare(const String& other) const { return p_->compare(other.get(), 0, -1); }
bool String::operator==(const String& other) const { return p_ == other.p_ || p_->equals(other.get(), 0, -1); }
bool String::operator==(const char* text) const { return p_->equals(text, 0, -1); }
bool String::operator==(const wchar_t* text) const { return p_->equals(text, 0, -1); }

} // namespace tavu
