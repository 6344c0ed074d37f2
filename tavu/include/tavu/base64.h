#pragma once
// Base64 of RFC 4648 with padding and without line breaks, as settings files hold binary
// values.
#include "tavu/P.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

class IMemoryBlock;

String base64Encode(const void* data, std::int32_t count);
// Groups of four characters; characters after the last full group are ignored, and a
// character outside the alphabet counts as "A".
P<IMemoryBlock> base64Decode(const char* text, std::int32_t length);

} // namespace tavu
