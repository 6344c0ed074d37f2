#pragma once
// Windows error codes as text and as exceptions.
#include "tavu/IBase.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu::win32 {

// The system's description of the code without a trailing line break; empty when the system
// has none.
String getWin32ErrorText(std::uint32_t code);

// File and path not found throw CFileNotFoundError, naming the context when it is a URI.
// Any other code throws CError whose message is `message` with every "%ERRORDESC%" replaced
// by the code's description, or the bare description when the message is null.
[[noreturn]] void throwWin32Error(std::uint32_t code, const String& message, IBase* context);

} // namespace tavu::win32
