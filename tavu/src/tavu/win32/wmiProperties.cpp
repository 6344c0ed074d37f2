#include "tavu/win32/wmiProperties.h"

#include "tavu/win32/CWinString.h"

namespace tavu::win32 {

namespace {

constexpr VARTYPE TypeMask = VT_TYPEMASK;

bool isEmptyOrNull(const VARIANT& value) { return value.vt == VT_EMPTY || value.vt == VT_NULL; }
bool isByReference(const VARIANT& value) { return (value.vt & VT_BYREF) != 0; }

// Converts in place to the first of the types that works; the last failure when none does.
template <std::size_t N> HRESULT convertToFirst(VARIANT& value, const VARTYPE (&types)[N])
{
    HRESULT result = E_FAIL;
    for (VARTYPE type : types) {
        result = VariantChangeType(&value, &value, 0, type);
        if (SUCCEEDED(result)) return result;
    }
    return result;
}

std::uint64_t integerOf(const VARIANT& value)
{
    const bool byReference = isByReference(value);
    switch (value.vt & TypeMask) {
    case VT_I4: return static_cast<std::uint64_t>(static_cast<std::int64_t>(byReference ? *value.plVal : value.lVal));
    case VT_UI4: return byReference ? *value.pulVal : value.ulVal;
    case VT_I8: return static_cast<std::uint64_t>(byReference ? *value.pllVal : value.llVal);
    case VT_UI8: return byReference ? *value.pullVal : value.ullVal;
    default: return 0;
    }
}

// Reads the property as an integer through the conversions in their order.
template <std::size_t N> HRESULT readInteger(IWbemClassObject* object, const String& name, const VARTYPE (&types)[N],
                                             std::uint64_t& out)
{
    VARIANT value;
    HRESULT result = getWmiProperty(object, name, value);
    if (FAILED(result)) return result;
    if (isEmptyOrNull(value)) {
        VariantClear(&value);
        return E_FAIL;
    }
    result = convertToFirst(value, types);
    if (FAILED(result)) {
        VariantClear(&value);
        return result;
    }
    out = integerOf(value);
    VariantClear(&value);
    return S_OK;
}

} // namespace

HRESULT getWmiProperty(IWbemClassObject* object, const String& name, VARIANT& value)
{
    VariantInit(&value);
    CWinString text(name);
    return object->Get(text.get(), 0, &value, nullptr, nullptr);
}

HRESULT getWmiUInt32(IWbemClassObject* object, const String& name, std::uint32_t& out)
{
    out = 0xFFFFFFFF;
    static constexpr VARTYPE Types[] = {VT_I4, VT_I8, VT_UI4, VT_UI8};
    std::uint64_t value = 0;
    const HRESULT result = readInteger(object, name, Types, value);
    if (SUCCEEDED(result)) out = static_cast<std::uint32_t>(value);
    return result;
}

HRESULT getWmiInt64(IWbemClassObject* object, const String& name, std::int64_t& out)
{
    out = -1;
    static constexpr VARTYPE Types[] = {VT_I8, VT_UI8};
    std::uint64_t value = 0;
    const HRESULT result = readInteger(object, name, Types, value);
    if (SUCCEEDED(result)) out = static_cast<std::int64_t>(value);
    return result;
}

HRESULT getWmiString(IWbemClassObject* object, const String& name, String& out)
{
    out = String::emptyUTF8();
    VARIANT value;
    const HRESULT read = getWmiProperty(object, name, value);
    if (FAILED(read)) return read;
    if (isEmptyOrNull(value)) {
        VariantClear(&value);
        return S_OK;
    }
    const VARTYPE type = value.vt & TypeMask;
    if (type != VT_BSTR && type != VT_LPWSTR && type != VT_LPSTR) {
        static constexpr VARTYPE Types[] = {VT_BSTR, VT_LPSTR};
        if (FAILED(convertToFirst(value, Types))) {
            VariantClear(&value);
            return E_FAIL;
        }
    }
    const bool byReference = isByReference(value);
    switch (value.vt & TypeMask) {
    case VT_BSTR: out = String(static_cast<const wchar_t*>(byReference ? *value.pbstrVal : value.bstrVal)); break;
    // A VARIANT holds these two only in property sets; both are a pointer in the same place.
    case VT_LPWSTR: out = String(static_cast<const wchar_t*>(*reinterpret_cast<wchar_t* const*>(byReference ? value.byref : &value.byref))); break;
    case VT_LPSTR: out = String(static_cast<const char*>(*reinterpret_cast<char* const*>(byReference ? value.byref : &value.byref))); break;
    default: break;
    }
    VariantClear(&value);
    return read;
}

} // namespace tavu::win32
