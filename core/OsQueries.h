#pragma once
// Small questions to Windows that the system-information report and a few manager slots
// ask: the version and its display name, the user's language, the memory figures and whether
// the user is an administrator. Entry points that older systems lack are looked up by name.
// Nothing here reports an error: a query that cannot be answered gives false, 0 or an empty
// text. They live in the global namespace beside the Windows functions they wrap.
#include <cstdint>
#include <string>

// Filled by GetOsVersion; zeroed first.
struct OsVersionInfo {
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t build;
    std::uint32_t platformId;   // 2 for the NT family
    std::uint16_t suiteMask;
    std::uint8_t productType;   // 1 workstation, other values servers, 0 when not reported
    wchar_t servicePack[128];   // empty when there is none
};

// What the display name is built from besides the version record.
struct OsNameFacts {
    std::uint16_t architecture = 0;    // PROCESSOR_ARCHITECTURE_*: 0 x86, 6 Itanium, 9 AMD64
    std::uint32_t productInfoType = 0; // GetProductInfo's answer; 0 when it has none
    bool serverR2 = false;             // GetSystemMetrics(SM_SERVERR2) not 0
};

// The version the system reports: RtlGetVersion (extended record, then basic), else
// GetVersionExW with the check that tells 6.3 from the 6.2 it pretends to be.
bool GetOsVersion(OsVersionInfo* out);

// The display name of the running Windows, as BuildOsDisplayName makes it from the system's
// facts. False with an empty text when the version cannot be read.
bool GetOsDisplayName(std::string* out);
// The name for a version record and the facts beside it: false with the "unsupported" text
// for systems outside the NT family or older than 2000. Major 10 gets no edition.
bool BuildOsDisplayName(const OsVersionInfo& version, const OsNameFacts& facts, std::string* out);

// The user's language and country in lower case ("en-us"); the language alone when the
// country cannot be read, empty when neither can.
std::string GetUserLocaleIsoCode();

// Each its own GlobalMemoryStatusEx query, in bytes; 0 when the query fails.
std::uint64_t GetTotalPhysicalMemory();
std::uint64_t GetAvailablePhysicalMemory();
std::uint64_t GetTotalVirtualMemory();
std::uint64_t GetAvailableVirtualMemory();
std::uint64_t GetAvailableExtendedVirtualMemory();

// True when the question could be asked; *isMember then tells whether the calling thread's
// token is in the built-in Administrators group. False when advapi32 lacks the functions.
bool IsUserAdmin(std::int32_t* isMember);
