#pragma once
// The writer's exports of the project family: the standard filter of a creator and a disc,
// and how a disc can be written over. Neither needs ORBX_Project_SetManager.
#include <cstdint>

namespace orbx {
class ICDR;
class IDiscImageCreator;
}

extern "C" {

// The standard filter queried for iid; false, out untouched, when there is none (no
// creator, no disc, no drive or no filter of the creator).
bool ORBX_Project_CreateStandardOptionsFilter(orbx::IDiscImageCreator* creator, orbx::ICDR* disc,
                                              std::int32_t iid, void** out);
// 1 when the creator needs the disc erased first, 2 when the disc is written over in place,
// otherwise 0 (also without a creator or a disc).
std::int32_t ORBX_Project_GetOverwriteCaps(orbx::IDiscImageCreator* creator, orbx::ICDR* disc);

} // extern "C"
