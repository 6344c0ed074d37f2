#pragma once
// The sector codes' forms for processors with vector units. The library is built for any x86
// Wine runs on, so these are compiled for their instruction sets alone and are only called
// once the processor has been seen to have them; each gives the bytes of the plain form.
#include <cstdint>

namespace sectorcodes {

// SSE2: the P and Q parity of ComputeSectorEcc, sixteen chains to a register.
bool ProcessorHasVectorParity();
void ComputeSectorEccVector(std::uint8_t* sector);
// AVX2 (with the system saving its registers): the same with 32 chains to a register.
bool ProcessorHasWideParity();
void ComputeSectorEccWide(std::uint8_t* sector);

// PCLMULQDQ: the EDC's message folded by carry-less products, 64 bytes a step, down to 16
// bytes of the same remainder. Gives the count of bytes folded into `folded` (a multiple of
// 16; 0 for a message under 64 bytes): the EDC of the message is that of the 16 bytes followed
// by the rest of it, with the register starting at 0.
bool ProcessorHasVectorEdc();
std::uint32_t FoldSectorEdc(const std::uint8_t* data, std::uint32_t length, std::uint8_t* folded);

} // namespace sectorcodes
