#include "drives/EpstAdapterQuirk.h"

namespace {
std::uint8_t g_epstQuirk = 0;
}

void SetEpstAdapterQuirk(std::uint8_t flag) { __atomic_store_n(&g_epstQuirk, flag, __ATOMIC_RELAXED); }

std::uint8_t GetEpstAdapterQuirk() { return __atomic_load_n(&g_epstQuirk, __ATOMIC_RELAXED); }
