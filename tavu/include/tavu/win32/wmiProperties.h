#pragma once
// The property readers of WMI instances. Each answers an HRESULT and leaves its out value at
// the reader's start value when the property cannot be read or converted.
#include "tavu/String.h"
#include "tavu/win32/wbemApi.h"

#include <cstdint>

namespace tavu::win32 {

// The raw value: value is initialised first; the caller clears it.
HRESULT getWmiProperty(IWbemClassObject* object, const String& name, VARIANT& value);
// Starts at 0xFFFFFFFF; an empty or null value is E_FAIL. The value is converted to a signed
// 32-bit, then a signed 64-bit, then an unsigned 32-bit, then an unsigned 64-bit integer,
// the first that succeeds giving its low 32 bits.
HRESULT getWmiUInt32(IWbemClassObject* object, const String& name, std::uint32_t& out);
// Starts at -1; as getWmiUInt32 with the signed and then the unsigned 64-bit integer.
HRESULT getWmiInt64(IWbemClassObject* object, const String& name, std::int64_t& out);
// Starts at the empty string, which an empty or null value also gives (with success). A
// value that is no text is converted to a BSTR, else to a narrow text; E_FAIL when neither
// works.
HRESULT getWmiString(IWbemClassObject* object, const String& name, String& out);

} // namespace tavu::win32
