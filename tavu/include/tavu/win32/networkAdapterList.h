#pragma once
// The Ethernet and wireless adapters of the machine, as the system object hands them out. The
// adapter list comes through a function of the form of GetAdaptersAddresses, so that a test
// can hand in records of its own.
#include "tavu/IEnum.h"
#include "tavu/P.h"
#include "tavu/win32/iphlpApi.h"

#include <cstdint>

namespace tavu::win32 {

using AdapterAddressesFunction = ULONG(WINAPI*)(ULONG family, ULONG flags, void* reserved,
                                                IP_ADAPTER_ADDRESSES* buffer, ULONG* size);

// The first buffer's size, and how many times the list is asked for in all while the
// answer does not fit.
constexpr std::uint32_t FirstAdapterBufferSize = 15000;
constexpr std::int32_t MaximumAdapterListCalls = 4;

// An enumeration of CNetworkAdapterInformation objects, one for each adapter of type
// Ethernet (6) or IEEE 802.11 (71), in list order; empty when the list cannot be read. An
// adapter whose own construction fails (a malformed class key) is left out, the others
// stay. A buffer that cannot be allocated throws COutOfmemoryException.
P<IEnum> listNetworkAdapters(AdapterAddressesFunction getAdapters);

} // namespace tavu::win32
