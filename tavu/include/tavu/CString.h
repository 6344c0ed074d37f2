#pragma once
// The one implementation of every string object, and the slice that shows a range of
// another string's buffer.
#include "tavu/CObject.h"
#include "tavu/ICharEncoding.h"
#include "tavu/IString.h"
#include "tavu/StorageMode.h"
#include "tavu/StringReader.h"

namespace tavu {

class CString : public CObject, public virtual IString {
public:
    // byteLength -1: a zero-terminated text, measured by the encoding (terminated is then
    // implied). charCount -1: the encoding counts the characters.
    CString(const void* data, std::int32_t byteLength, std::int32_t charCount, bool terminated,
            ICharEncoding* encoding, StorageMode mode);
    ~CString() override;

    CString(const CString&) = delete;
    CString& operator=(const CString&) = delete;

    // A reader over this string's text (no reference on the encoding: the string holds one).
    StringReader reader(StringPosition start = StringPosition::start(), bool forward = true) const
    {
        return StringReader(data_, byteLength_, encoding_.get(), length_, start, forward);
    }
    ICharEncoding* encodingPointer() const { return encoding_.get(); }

    std::int32_t compareTo(IBase* other) const override;

    StringPosition positionAt(std::int32_t index) const override;
    StringPosition movePosition(StringPosition position, std::int32_t count) const override;
    bool canMoveBack() const override;
    std::uint32_t nextChar(StringPosition& position) const override;
    std::uint32_t previousChar(StringPosition& position) const override;
    std::uint32_t getChar(std::int32_t index) const override;
    std::uint32_t getChar(StringPosition position) const override;
    std::uint32_t charAt(std::int32_t index) const override;
    std::uint32_t charAt(StringPosition position) const override;
    std::uint32_t hashCode() const override;
    std::int32_t compare(const wchar_t* text, StringPosition start, std::int32_t length) const override;
    std::int32_t compare(const wchar_t* text, std::int32_t startIndex, std::int32_t length) const override;
    std::int32_t compare(const char* text, StringPosition start, std::int32_t length) const override;
    std::int32_t compare(const char* text, std::int32_t startIndex, std::int32_t length) const override;
    std::int32_t compare(IString* text, StringPosition start, std::int32_t length) const override;
    std::int32_t compare(IString* text, std::int32_t startIndex, std::int32_t length) const override;
    std::int32_t compareIgnoreCase(const wchar_t* text, StringPosition start, std::int32_t length) const override;
    std::int32_t compareIgnoreCase(const wchar_t* text, std::int32_t startIndex, std::int32_t length) const override;
    std::int32_t compareIgnoreCase(const char* text, StringPosition start, std::int32_t length) const override;
    std::int32_t compareIgnoreCase(const char* text, std::int32_t startIndex, std::int32_t length) const override;
    std::int32_t compareIgnoreCase(IString* text, StringPosition start, std::int32_t length) const override;
    std::int32_t compareIgnoreCase(IString* text, std::int32_t startIndex, std::int32_t length) const override;
    std::int32_t collate(const wchar_t* text) const override;
    std::int32_t collate(const char* text) const override;
    std::int32_t collate(IString* text) const override;
    std::int32_t collateIgnoreCase(const wchar_t* text) const override;
    std::int32_t collateIgnoreCase(const char* text) const override;
    std::int32_t collateIgnoreCase(IString* text) const override;
    bool equals(const wchar_t* text, StringPosition start, std::int32_t length) const override;
    bool equals(const wchar_t* text, std::int32_t startIndex, std::int32_t length) const override;
    bool equals(const char* text, StringPosition start, std::int32_t length) const override;
    bool equals(const char* text, std::int32_t startIndex, std::int32_t length) const override;
    bool equals(IString* text, StringPosition start, std::int32_t length) const override;
    bool equals(IString* text, std::int32_t startIndex, std::int32_t length) const override;
    bool equalsIgnoreCase(const wchar_t* text, StringPosition start, std::int32_t length) const override;
    bool equalsIgnoreCase(const wchar_t* text, std::int32_t startIndex, std::int32_t length) const override;
    bool equalsIgnoreCase(const char* text, StringPosition start, std::int32_t length) const override;
    bool equalsIgnoreCase(const char* text, std::int32_t startIndex, std::int32_t length) const override;
    bool equalsIgnoreCase(IString* text, StringPosition start, std::int32_t length) const override;
    bool equalsIgnoreCase(IString* text, std::int32_t startIndex, std::int32_t length) const override;
    bool startsWith(const wchar_t* text, StringPosition start) const override;
    bool startsWith(const wchar_t* text, std::int32_t startIndex) const override;
    bool startsWith(const char* text, StringPosition start) const override;
    bool startsWith(const char* text, std::int32_t startIndex) const override;
    bool startsWith(IString* text, StringPosition start) const override;
    bool startsWith(IString* text, std::int32_t startIndex) const override;
    bool startsWithIgnoreCase(const wchar_t* text, StringPosition start) const override;
    bool startsWithIgnoreCase(const wchar_t* text, std::int32_t startIndex) const override;
    bool startsWithIgnoreCase(const char* text, StringPosition start) const override;
    bool startsWithIgnoreCase(const char* text, std::int32_t startIndex) const override;
    bool startsWithIgnoreCase(IString* text, StringPosition start) const override;
    bool startsWithIgnoreCase(IString* text, std::int32_t startIndex) const override;
    bool endsWith(const wchar_t* text) const override;
    bool endsWith(const char* text) const override;
    bool endsWith(IString* text) const override;
    bool endsWithIgnoreCase(const wchar_t* text) const override;
    bool endsWithIgnoreCase(const char* text) const override;
    bool endsWithIgnoreCase(IString* text) const override;
    StringPosition find(std::uint32_t c, StringPosition start) const override;
    StringPosition find(std::uint32_t c, std::int32_t startIndex) const override;
    StringPosition find(const wchar_t* text, StringPosition start) const override;
    StringPosition find(const wchar_t* text, std::int32_t startIndex) const override;
    StringPosition find(const char* text, StringPosition start) const override;
    StringPosition find(const char* text, std::int32_t startIndex) const override;
    StringPosition find(IString* text, StringPosition start) const override;
    StringPosition find(IString* text, std::int32_t startIndex) const override;
    StringPosition findIgnoreCase(std::uint32_t c, StringPosition start) const override;
    StringPosition findIgnoreCase(std::uint32_t c, std::int32_t startIndex) const override;
    StringPosition findIgnoreCase(const wchar_t* text, StringPosition start) const override;
    StringPosition findIgnoreCase(const wchar_t* text, std::int32_t startIndex) const override;
    StringPosition findIgnoreCase(const char* text, StringPosition start) const override;
    StringPosition findIgnoreCase(const char* text, std::int32_t startIndex) const override;
    StringPosition findIgnoreCase(IString* text, StringPosition start) const override;
    StringPosition findIgnoreCase(IString* text, std::int32_t startIndex) const override;
    StringPosition findAny(const WideList& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findAny(const WideList& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findAny(const NarrowList& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findAny(const NarrowList& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findAny(const StringList& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findAny(const StringList& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findAny(const WideSet& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findAny(const WideSet& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findAny(const Latin1Set& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findAny(const Latin1Set& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findAny(const UTF32Set& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findAny(const UTF32Set& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findAnyIgnoreCase(const WideList& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findAnyIgnoreCase(const WideList& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findAnyIgnoreCase(const NarrowList& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findAnyIgnoreCase(const NarrowList& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findAnyIgnoreCase(const StringList& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findAnyIgnoreCase(const StringList& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findAnyIgnoreCase(const WideSet& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findAnyIgnoreCase(const WideSet& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findAnyIgnoreCase(const Latin1Set& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findAnyIgnoreCase(const Latin1Set& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findAnyIgnoreCase(const UTF32Set& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findAnyIgnoreCase(const UTF32Set& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findLast(const wchar_t* text, StringPosition start) const override;
    StringPosition findLast(const wchar_t* text, std::int32_t startIndex) const override;
    StringPosition findLast(const char* text, StringPosition start) const override;
    StringPosition findLast(const char* text, std::int32_t startIndex) const override;
    StringPosition findLast(IString* text, StringPosition start) const override;
    StringPosition findLast(IString* text, std::int32_t startIndex) const override;
    StringPosition findLast(std::uint32_t c, StringPosition start) const override;
    StringPosition findLast(std::uint32_t c, std::int32_t startIndex) const override;
    StringPosition findLastIgnoreCase(const wchar_t* text, StringPosition start) const override;
    StringPosition findLastIgnoreCase(const wchar_t* text, std::int32_t startIndex) const override;
    StringPosition findLastIgnoreCase(const char* text, StringPosition start) const override;
    StringPosition findLastIgnoreCase(const char* text, std::int32_t startIndex) const override;
    StringPosition findLastIgnoreCase(IString* text, StringPosition start) const override;
    StringPosition findLastIgnoreCase(IString* text, std::int32_t startIndex) const override;
    StringPosition findLastIgnoreCase(std::uint32_t c, StringPosition start) const override;
    StringPosition findLastIgnoreCase(std::uint32_t c, std::int32_t startIndex) const override;
    StringPosition findLastAny(const WideList& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findLastAny(const WideList& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findLastAny(const NarrowList& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findLastAny(const NarrowList& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findLastAny(const StringList& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findLastAny(const StringList& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findLastAny(const WideSet& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findLastAny(const WideSet& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findLastAny(const Latin1Set& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findLastAny(const Latin1Set& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findLastAny(const UTF32Set& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findLastAny(const UTF32Set& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findLastAnyIgnoreCase(const WideList& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findLastAnyIgnoreCase(const WideList& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findLastAnyIgnoreCase(const NarrowList& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findLastAnyIgnoreCase(const NarrowList& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findLastAnyIgnoreCase(const StringList& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findLastAnyIgnoreCase(const StringList& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findLastAnyIgnoreCase(const WideSet& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findLastAnyIgnoreCase(const WideSet& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findLastAnyIgnoreCase(const Latin1Set& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findLastAnyIgnoreCase(const Latin1Set& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    StringPosition findLastAnyIgnoreCase(const UTF32Set& any, StringPosition start, std::int32_t* matchIndex) const override;
    StringPosition findLastAnyIgnoreCase(const UTF32Set& any, std::int32_t startIndex, std::int32_t* matchIndex) const override;
    P<IString> substring(StringPosition from, StringPosition to) const override;
    P<IString> substring(std::int32_t fromIndex, std::int32_t toIndex) const override;
    P<IString> append(const wchar_t* text) const override;
    P<IString> append(const char* text) const override;
    P<IString> append(IString* text) const override;
    P<IString> prepend(const wchar_t* text) const override;
    P<IString> prepend(const char* text) const override;
    P<IString> prepend(IString* text) const override;
    P<IString> replaceRange(StringPosition place, std::int32_t count, const wchar_t* text) const override;
    P<IString> replaceRange(std::int32_t placeIndex, std::int32_t count, const wchar_t* text) const override;
    P<IString> replaceRange(StringPosition place, std::int32_t count, const char* text) const override;
    P<IString> replaceRange(std::int32_t placeIndex, std::int32_t count, const char* text) const override;
    P<IString> replaceRange(StringPosition place, std::int32_t count, IString* text) const override;
    P<IString> replaceRange(std::int32_t placeIndex, std::int32_t count, IString* text) const override;
    P<IString> nextToken(StringPosition& cursor, const wchar_t* separator) const override;
    P<IString> nextToken(StringPosition& cursor, const char* separator) const override;
    P<IString> nextToken(StringPosition& cursor, IString* separator) const override;
    P<IString> nextToken(StringPosition& cursor, std::uint32_t separator) const override;
    P<IString> nextTokenIgnoreCase(StringPosition& cursor, const wchar_t* separator) const override;
    P<IString> nextTokenIgnoreCase(StringPosition& cursor, const char* separator) const override;
    P<IString> nextTokenIgnoreCase(StringPosition& cursor, IString* separator) const override;
    P<IString> nextTokenIgnoreCase(StringPosition& cursor, std::uint32_t separator) const override;
    P<IString> nextTokenAny(StringPosition& cursor, const WideList& separators, std::int32_t* matchIndex) const override;
    P<IString> nextTokenAny(StringPosition& cursor, const NarrowList& separators, std::int32_t* matchIndex) const override;
    P<IString> nextTokenAny(StringPosition& cursor, const StringList& separators, std::int32_t* matchIndex) const override;
    P<IString> nextTokenAny(StringPosition& cursor, const WideSet& separators, std::int32_t* matchIndex) const override;
    P<IString> nextTokenAny(StringPosition& cursor, const Latin1Set& separators, std::int32_t* matchIndex) const override;
    P<IString> nextTokenAny(StringPosition& cursor, const UTF32Set& separators, std::int32_t* matchIndex) const override;
    P<IString> nextTokenAnyIgnoreCase(StringPosition& cursor, const WideList& separators, std::int32_t* matchIndex) const override;
    P<IString> nextTokenAnyIgnoreCase(StringPosition& cursor, const NarrowList& separators, std::int32_t* matchIndex) const override;
    P<IString> nextTokenAnyIgnoreCase(StringPosition& cursor, const StringList& separators, std::int32_t* matchIndex) const override;
    P<IString> nextTokenAnyIgnoreCase(StringPosition& cursor, const WideSet& separators, std::int32_t* matchIndex) const override;
    P<IString> nextTokenAnyIgnoreCase(StringPosition& cursor, const Latin1Set& separators, std::int32_t* matchIndex) const override;
    P<IString> nextTokenAnyIgnoreCase(StringPosition& cursor, const UTF32Set& separators, std::int32_t* matchIndex) const override;
    std::int32_t count(const wchar_t* text) const override;
    std::int32_t count(const char* text) const override;
    std::int32_t count(IString* text) const override;
    std::int32_t count(std::uint32_t c) const override;
    std::int32_t countIgnoreCase(const wchar_t* text) const override;
    std::int32_t countIgnoreCase(const char* text) const override;
    std::int32_t countIgnoreCase(IString* text) const override;
    std::int32_t countIgnoreCase(std::uint32_t c) const override;
    std::int32_t countAny(const WideList& any) const override;
    std::int32_t countAny(const NarrowList& any) const override;
    std::int32_t countAny(const StringList& any) const override;
    std::int32_t countAny(const WideSet& any) const override;
    std::int32_t countAny(const Latin1Set& any) const override;
    std::int32_t countAny(const UTF32Set& any) const override;
    std::int32_t countAnyIgnoreCase(const WideList& any) const override;
    std::int32_t countAnyIgnoreCase(const NarrowList& any) const override;
    std::int32_t countAnyIgnoreCase(const StringList& any) const override;
    std::int32_t countAnyIgnoreCase(const WideSet& any) const override;
    std::int32_t countAnyIgnoreCase(const Latin1Set& any) const override;
    std::int32_t countAnyIgnoreCase(const UTF32Set& any) const override;
    P<IString> trim(std::uint32_t c) const override;
    P<IString> trimIgnoreCase(std::uint32_t c) const override;
    P<IString> trimStart(std::uint32_t c) const override;
    P<IString> trimStartIgnoreCase(std::uint32_t c) const override;
    P<IString> trimEnd(std::uint32_t c) const override;
    P<IString> trimEndIgnoreCase(std::uint32_t c) const override;
    P<IString> trimChars(const WideSet& set) const override;
    P<IString> trimChars(const Latin1Set& set) const override;
    P<IString> trimChars(const UTF32Set& set) const override;
    P<IString> trimCharsIgnoreCase(const WideSet& set) const override;
    P<IString> trimCharsIgnoreCase(const Latin1Set& set) const override;
    P<IString> trimCharsIgnoreCase(const UTF32Set& set) const override;
    P<IString> trimCharsStart(const WideSet& set) const override;
    P<IString> trimCharsStart(const Latin1Set& set) const override;
    P<IString> trimCharsStart(const UTF32Set& set) const override;
    P<IString> trimCharsStartIgnoreCase(const WideSet& set) const override;
    P<IString> trimCharsStartIgnoreCase(const Latin1Set& set) const override;
    P<IString> trimCharsStartIgnoreCase(const UTF32Set& set) const override;
    P<IString> trimCharsEnd(const WideSet& set) const override;
    P<IString> trimCharsEnd(const Latin1Set& set) const override;
    P<IString> trimCharsEnd(const UTF32Set& set) const override;
    P<IString> trimCharsEndIgnoreCase(const WideSet& set) const override;
    P<IString> trimCharsEndIgnoreCase(const Latin1Set& set) const override;
    P<IString> trimCharsEndIgnoreCase(const UTF32Set& set) const override;
    P<IString> replaceAll(const wchar_t* from, const wchar_t* to) const override;
    P<IString> replaceAll(const char* from, const char* to) const override;
    P<IString> replaceAll(IString* from, IString* to) const override;
    P<IString> replaceAll(std::uint32_t from, std::uint32_t to) const override;
    P<IString> replaceAllIgnoreCase(const wchar_t* from, const wchar_t* to) const override;
    P<IString> replaceAllIgnoreCase(const char* from, const char* to) const override;
    P<IString> replaceAllIgnoreCase(IString* from, IString* to) const override;
    P<IString> replaceAllIgnoreCase(std::uint32_t from, std::uint32_t to) const override;
    P<IString> replaceAny(const WideList& any, const wchar_t* to) const override;
    P<IString> replaceAny(const NarrowList& any, const char* to) const override;
    P<IString> replaceAny(const StringList& any, IString* to) const override;
    P<IString> replaceChars(const WideSet& set, IString* to) const override;
    P<IString> replaceChars(const Latin1Set& set, IString* to) const override;
    P<IString> replaceChars(const UTF32Set& set, IString* to) const override;
    P<IString> replaceChars(const WideSet& set, std::uint32_t to) const override;
    P<IString> replaceChars(const Latin1Set& set, std::uint32_t to) const override;
    P<IString> replaceChars(const UTF32Set& set, std::uint32_t to) const override;
    P<IString> replaceAnyIgnoreCase(const WideList& any, const wchar_t* to) const override;
    P<IString> replaceAnyIgnoreCase(const NarrowList& any, const char* to) const override;
    P<IString> replaceAnyIgnoreCase(const StringList& any, IString* to) const override;
    P<IString> replaceCharsIgnoreCase(const WideSet& set, IString* to) const override;
    P<IString> replaceCharsIgnoreCase(const Latin1Set& set, IString* to) const override;
    P<IString> replaceCharsIgnoreCase(const UTF32Set& set, IString* to) const override;
    P<IString> replaceCharsIgnoreCase(const WideSet& set, std::uint32_t to) const override;
    P<IString> replaceCharsIgnoreCase(const Latin1Set& set, std::uint32_t to) const override;
    P<IString> replaceCharsIgnoreCase(const UTF32Set& set, std::uint32_t to) const override;
    P<IString> toLowerCase() const override;
    P<IString> toUpperCase() const override;
    bool isNull() const override;
    std::uint32_t getEncodingId() const override;
    bool isInEncoding(std::uint32_t id) const override;
    P<ICharEncoding> getEncoding() const override;
    std::int32_t length() const override;
    bool isEmpty() const override;
    bool hasTerminatedBuffer() const override;
    P<IString> terminatedCopy() const override;
    const std::uint8_t* data() const override;
    std::int32_t byteLength() const override;

    struct TranscodeTag {};
    // Re-encodes the source's text in the target encoding; characters the target cannot
    // hold are left out.
    CString(TranscodeTag, IString* source, ICharEncoding* target);

private:
    const std::uint8_t* data_ = nullptr;
    std::int32_t byteLength_ = 0;
    bool terminated_ = false;
    bool ownsBuffer_ = false;
    P<ICharEncoding> encoding_;
    std::int32_t length_ = 0;
};

// A range of another string's buffer, shown without copying; it keeps its source alive.
// Positions given to or returned by a slice count from its own first character.
class CStringSlice : public CString {
public:
    CStringSlice(const CString* source, StringPosition from, StringPosition to);
    ~CStringSlice() override;

private:
    P<IString> source_;
};

} // namespace tavu
