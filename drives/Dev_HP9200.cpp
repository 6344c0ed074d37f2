#include "drives/Dev_HP9200.h"

namespace {
const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 6, 8, 0};
} // namespace

Dev_HP9200::Dev_HP9200(ScsiManager* manager) : Dev_Panasonic7582(manager, "Dev_HP9200", false) {}
Dev_HP9200::~Dev_HP9200() = default;

const std::uint32_t* Dev_HP9200::defaultSpeeds() const { return kDefaultSpeeds; }
MmcCueSheetForm Dev_HP9200::cueSheetForm() const { return {true}; }
bool Dev_HP9200::writesFirstPregap() const { return false; }

bool Dev_HP9200::canErase() { return Dev_Generic_CRD_BP4::canErase(); }
bool Dev_HP9200::canEraseQuick() { return Dev_Generic_CRD_BP4::canEraseQuick(); }
bool Dev_HP9200::eraseDisc() { return Dev_Generic_CRD_BP4::eraseDisc(); }
bool Dev_HP9200::eraseQuick() { return Dev_Generic_CRD_BP4::eraseQuick(); }
