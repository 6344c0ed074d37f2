#include "tavu/stringConv.h"

#include "tavu/CCPString.h"
#include "tavu/CLatin1String.h"
#include "tavu/CUTF16String.h"
#include "tavu/CUTF32String.h"
#include "tavu/CUTF8String.h"
#include "tavu/CWCharString.h"
#include "tavu/emptyStrings.h"

namespace tavu {

namespace {

const std::uint8_t* bytesOf(const void* p) { return static_cast<const std::uint8_t*>(p); }

template <class Target>
String convert(const String& s, std::uint32_t id, const P<IString>& empty)
{
    IString* string = s.get();
    if (string->isInEncoding(id)) return String(string->hasTerminatedBuffer() ? s.pointer() : string->terminatedCopy());
    if (string->isNull()) return String(empty);
    return String(P<IString>::adopt(new Target(string)));
}

} // namespace

String fromCodePage(const char* text, std::int32_t byteLength)
{
    if (!text) return String(getEmptyCPString());
    return String(P<IString>::adopt(new CCPString(bytesOf(text), byteLength, -1, StorageMode::copy)));
}

String fromLatin1(const char* text, std::int32_t length)
{
    if (!text) return String(getEmptyLatin1String());
    return String(P<IString>::adopt(new CLatin1String(text, length, StorageMode::copy)));
}

String fromWChar(const wchar_t* text, std::int32_t length)
{
    if (!text) return String(getEmptyWCharString());
    return String(P<IString>::adopt(new CWCharString(text, length < 0 ? -1 : length * 2, -1, StorageMode::copy)));
}

String fromUTF16(const void* data, std::int32_t byteLength)
{
    if (!data) return String(getEmptyUTF16String());
    return String(P<IString>::adopt(new CUTF16String(bytesOf(data), byteLength, -1, StorageMode::copy)));
}

String fromUTF32(const std::uint32_t* data, std::int32_t count)
{
    if (!data) return String(getEmptyUTF32String());
    return String(P<IString>::adopt(new CUTF32String(data, count, StorageMode::copy)));
}

String fromUTF8(const void* data, std::int32_t byteLength)
{
    if (!data) return String(getEmptyUTF8String());
    return String(P<IString>::adopt(new CUTF8String(bytesOf(data), byteLength, -1, StorageMode::copy)));
}

String fromUTF16AsWChar(const void* data, std::int32_t byteLength)
{
    if (!data) return String(getEmptyWCharString());
    return fromWChar(wideText(toWChar(fromUTF16(data, byteLength))), -1);
}

String fromUTF8AsWChar(const void* data, std::int32_t byteLength)
{
    if (!data) return String(getEmptyWCharString());
    return fromWChar(wideText(toWChar(fromUTF8(data, byteLength))), -1);
}

String adoptCodePage(char* text)
{
    if (!text) return String(getEmptyCPString());
    return String(P<IString>::adopt(new CCPString(reinterpret_cast<std::uint8_t*>(text), -1, -1, StorageMode::adopt)));
}

String adoptWChar(wchar_t* text)
{
    if (!text) return String(getEmptyWCharString());
    return String(P<IString>::adopt(new CWCharString(text, -1, -1, StorageMode::adopt)));
}

String refWChar(const wchar_t* text, std::int32_t length)
{
    if (!text) return String(getEmptyWCharString());
    if (length < 0) length = 0;
    return String(P<IString>::adopt(new CWCharString(text, length * 2, -1, StorageMode::reference)));
}

String toCodePage(const String& s) { return convert<CCPString>(s, EncodingIdCodePage, getEmptyCPString()); }
String toLatin1(const String& s) { return convert<CLatin1String>(s, EncodingIdLatin1, getEmptyLatin1String()); }
String toUTF8(const String& s) { return convert<CUTF8String>(s, EncodingIdUTF8, getEmptyUTF8String()); }
String toWChar(const String& s) { return convert<CWCharString>(s, EncodingIdUTF16, getEmptyWCharString()); }
String terminatedCopy(const String& s) { return String(s->terminatedCopy()); }

} // namespace tavu
