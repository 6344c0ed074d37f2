#pragma once
// How the driver mapper learns which driver record fits a drive: the selection of the bus scan,
// handed in so that the mapper depends on nothing but its signature.
#include "driver/MediaDriver.h"

#include <cstdint>
#include <functional>

class TiXmlElement;

namespace orbx {
class IManager;
class IProperties;
} // namespace orbx

namespace drvdb {

// (host adapter, target, manager, drive properties, log node) -> a static record, never null.
using MediaDriverSelector = std::function<const MediaDriver*(std::uint16_t hostAdapter, std::uint16_t target,
                                                             orbx::IManager* manager, orbx::IProperties* properties,
                                                             TiXmlElement* log)>;

} // namespace drvdb
