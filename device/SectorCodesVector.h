#pragma once
// The sector codes' forms for processors with vector units. The library is built for any x86
// Wine runs on, so these are compiled for their instruction sets alone and are only called
// once the processor has been seen to have them; each gives the bytes of the plain form.
#include <cstdint>

namespace sectorcodes {

// SSE2: the P and Q parity of ComputeSectorEcc, sixteen chains to a register.
bool ProcessorHasVectorParity();
void ComputeSectorEccVector(std::uint8_t* sector);

} // namespace sectorcodes
