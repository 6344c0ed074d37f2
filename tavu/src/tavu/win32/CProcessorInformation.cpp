#include "tavu/win32/CProcessorInformation.h"

#include "tavu/win32/windowsApi.h"

#include <cpuid.h>

#include <cstring>
#include <string>

namespace tavu::win32 {

namespace {

constexpr std::uint32_t ExtendedBase = 0x80000000u;
constexpr std::uint32_t FirstBrandLeaf = 0x80000002u;
constexpr std::uint32_t LastBrandLeaf = 0x80000004u;
constexpr std::uint32_t CacheLeaf = 0x80000006u;
constexpr std::uint32_t DeterministicCacheLeaf = 4;
// Leaf 4 has at most a handful of cache levels; a processor that never reports the end is
// not followed further.
constexpr std::uint32_t MaxCacheSubLeaves = 64;
enum { Eax, Ebx, Ecx, Edx };

void hardwareCpuid(std::uint32_t leaf, std::uint32_t subLeaf, std::uint32_t r[4])
{
    __cpuid_count(leaf, subLeaf, r[Eax], r[Ebx], r[Ecx], r[Edx]);
}

std::int32_t bits(std::uint32_t value, int from, int count)
{
    return static_cast<std::int32_t>((value >> from) & ((1u << count) - 1));
}

String trimBlanks(const char* text)
{
    std::size_t begin = 0;
    std::size_t end = std::strlen(text);
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    return String(std::string(text + begin, end - begin).c_str());
}

std::int32_t architectureOf(std::uint16_t native)
{
    switch (native) {
    case PROCESSOR_ARCHITECTURE_AMD64: return 1;
    case PROCESSOR_ARCHITECTURE_ARM: return 2;
    default: return 0;
    }
}

} // namespace

CProcessorInformation::CProcessorInformation()
{
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    SYSTEM_INFO native{};
    using NativeInfo = void(WINAPI*)(SYSTEM_INFO*);
    auto getNative = reinterpret_cast<NativeInfo>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetNativeSystemInfo")));
    if (getNative) getNative(&native);
    else native = system;
    read(hardwareCpuid, system.dwNumberOfProcessors, native.wProcessorArchitecture);
}

CProcessorInformation::CProcessorInformation(Cpuid cpuid, std::uint32_t processorCount, std::uint16_t nativeArchitecture)
{
    read(cpuid, processorCount, nativeArchitecture);
}

void CProcessorInformation::read(Cpuid cpuid, std::uint32_t processorCount, std::uint16_t nativeArchitecture)
{
    std::uint32_t r[4] = {};
    cpuid(0, 0, r);
    const std::uint32_t highestBasic = r[Eax];
    char vendor[13] = {};
    std::memcpy(vendor, &r[Ebx], 4);
    std::memcpy(vendor + 4, &r[Edx], 4);
    std::memcpy(vendor + 8, &r[Ecx], 4);
    vendor_ = String(static_cast<const char*>(vendor));
    if (highestBasic >= 1) {
        cpuid(1, 0, r);
        stepping_ = bits(r[Eax], 0, 4);
        model_ = bits(r[Eax], 4, 4);
        family_ = bits(r[Eax], 8, 4);
        processorType_ = bits(r[Eax], 12, 2);
        extendedModel_ = bits(r[Eax], 16, 4);
        extendedFamily_ = bits(r[Eax], 20, 8);
        brandIndex_ = bits(r[Ebx], 0, 8);
    }
    cpuid(ExtendedBase, 0, r);
    const std::uint32_t highestExtended = r[Eax];
    char brand[64] = {};
    if (highestExtended >= ExtendedBase) {
        for (std::uint32_t leaf = FirstBrandLeaf; leaf <= LastBrandLeaf && leaf <= highestExtended; ++leaf) {
            cpuid(leaf, 0, r);
            std::memcpy(brand + 16 * (leaf - FirstBrandLeaf), r, 16);
        }
        if (highestExtended >= CacheLeaf) {
            cpuid(CacheLeaf, 0, r);
            l2LineSize_ = bits(r[Ecx], 0, 8);
            l2Associativity_ = bits(r[Ecx], 12, 4);
            l2SizeKB_ = bits(r[Ecx], 16, 16);
        }
    }
    if (highestExtended >= LastBrandLeaf) brandName_ = trimBlanks(brand);
    else brandName_ = String("");
    if (highestBasic >= DeterministicCacheLeaf) {
        for (std::uint32_t subLeaf = 0; subLeaf < MaxCacheSubLeaves; ++subLeaf) {
            cpuid(DeterministicCacheLeaf, subLeaf, r);
            if (bits(r[Eax], 4, 4) == 0) break;
            if (subLeaf == 0) coresPerPackage_ = bits(r[Eax], 26, 6) + 1;
        }
    }
    processorCount_ = static_cast<std::int32_t>(processorCount);
    architecture_ = architectureOf(nativeArchitecture);
}

} // namespace tavu::win32
