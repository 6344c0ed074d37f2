#include "tavu/win32/networkAdapterList.h"

#include "tavu/CArray.h"
#include "tavu/CError.h"
#include "tavu/COutOfmemoryException.h"
#include "tavu/win32/CNetworkAdapterInformation.h"

#include <cstdlib>
#include <memory>

namespace tavu::win32 {

namespace {

constexpr ULONG UnspecifiedFamily = 0;     // AF_UNSPEC
constexpr ULONG IncludePrefixes = 0x10;    // GAA_FLAG_INCLUDE_PREFIX
constexpr DWORD EthernetType = 6;          // IF_TYPE_ETHERNET_CSMACD
constexpr DWORD WirelessType = 71;         // IF_TYPE_IEEE80211

struct Free {
    void operator()(void* block) const { std::free(block); }
};
using AdapterBuffer = std::unique_ptr<IP_ADAPTER_ADDRESSES, Free>;

AdapterBuffer allocate(ULONG size)
{
    AdapterBuffer buffer(static_cast<IP_ADAPTER_ADDRESSES*>(std::malloc(size)));
    if (!buffer) throw COutOfmemoryException(String("Not enought memory for 'IP_ADAPTER_ADDRESSES'"), size);
    return buffer;
}

} // namespace

P<IEnum> listNetworkAdapters(AdapterAddressesFunction getAdapters)
{
    P<CArray> adapters = makeArray(__FILE__, __LINE__, 10);
    ULONG size = FirstAdapterBufferSize;
    AdapterBuffer buffer = allocate(size);
    ULONG result = getAdapters(UnspecifiedFamily, IncludePrefixes, nullptr, buffer.get(), &size);
    for (std::int32_t calls = 1; result == ERROR_BUFFER_OVERFLOW && calls < MaximumAdapterListCalls; ++calls) {
        buffer.reset();
        buffer = allocate(size);
        result = getAdapters(UnspecifiedFamily, IncludePrefixes, nullptr, buffer.get(), &size);
    }
    if (result != ERROR_SUCCESS) return adapters->getEnum();
    for (const IP_ADAPTER_ADDRESSES* record = buffer.get(); record; record = record->Next) {
        if (record->IfType != EthernetType && record->IfType != WirelessType) continue;
        P<CNetworkAdapterInformation> adapter;
        try {
            adapter = P<CNetworkAdapterInformation>::adopt(new CNetworkAdapterInformation(record));
        } catch (const CError&) {
            // One adapter with a malformed class key must not cost the caller the others.
            continue;
        }
        adapters->append(static_cast<IWin32NetworkAdapterInformation*>(adapter.get()));
    }
    return adapters->getEnum();
}

} // namespace tavu::win32
