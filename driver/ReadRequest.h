#pragma once
// The byte count of a read request, for the drivers that build READ CD from it.
#include "orbx/ReadRequest.h"

#include <cstdint>

// MMC-6 6.19 READ CD: the bytes per sector that READ CD returns for the request's sector type
// and selection bits (sub-channel bytes are counted through the raw sector types).
std::int32_t ReadCdBytesPerBlock(const ReadRequest* request);
