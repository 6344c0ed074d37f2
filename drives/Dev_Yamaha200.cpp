#include "drives/Dev_Yamaha200.h"

namespace {
const std::uint32_t kSpeeds[] = {1, 2, 0};
} // namespace

Dev_Yamaha200::Dev_Yamaha200(ScsiManager* manager) : Dev_Yamaha400(manager, 2) {}
Dev_Yamaha200::~Dev_Yamaha200() = default;

const std::uint32_t* Dev_Yamaha200::defaultSpeeds() const { return kSpeeds; }
bool Dev_Yamaha200::closesInTestWrite() const { return true; }
