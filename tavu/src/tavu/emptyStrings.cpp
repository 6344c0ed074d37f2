#include "tavu/emptyStrings.h"

#include "tavu/CCPString.h"
#include "tavu/CLatin1String.h"
#include "tavu/CUTF16String.h"
#include "tavu/CUTF32String.h"
#include "tavu/CUTF8String.h"
#include "tavu/CWCharString.h"
#include "tavu/TNullString.h"

namespace tavu {

namespace {
const std::uint8_t emptyBytes[4] = {};
const std::uint32_t emptyUnits[1] = {};
}

// Each shared string lives in one function-local holder, made on first use.
const P<IString>& getEmptyCPString()
{
    static const P<IString> holder = P<IString>::adopt(
        new TNullString<unsigned char, CCPString>(emptyBytes, -1, -1, StorageMode::copy));
    return holder;
}

const P<IString>& getEmptyLatin1String()
{
    static const P<IString> holder = P<IString>::adopt(new TNullString<char, CLatin1String>("", -1, StorageMode::copy));
    return holder;
}

const P<IString>& getEmptyUTF16String()
{
    static const P<IString> holder = P<IString>::adopt(
        new TNullString<unsigned char, CUTF16String>(emptyBytes, -1, -1, StorageMode::copy));
    return holder;
}

const P<IString>& getEmptyUTF32String()
{
    static const P<IString> holder = P<IString>::adopt(
        new TNullString<unsigned int, CUTF32String>(emptyUnits, -1, StorageMode::copy));
    return holder;
}

const P<IString>& getEmptyUTF8String()
{
    static const P<IString> holder = P<IString>::adopt(
        new TNullString<unsigned char, CUTF8String>(emptyBytes, -1, -1, StorageMode::copy));
    return holder;
}

const P<IString>& getEmptyWCharString()
{
    static const P<IString> holder = P<IString>::adopt(new TNullString<wchar_t, CWCharString>(L"", -1, -1, StorageMode::copy));
    return holder;
}

const P<IString>& getEmptyNonNullUTF8String()
{
    static const P<IString> holder = P<IString>::adopt(new CUTF8String(emptyBytes, -1, -1, StorageMode::reference));
    return holder;
}

} // namespace tavu
