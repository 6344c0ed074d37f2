#include "driver/TrackWriteCodes.h"

std::int32_t TrackModeFromSectorFormat(MediaObject*, std::int32_t trackType, std::int32_t sectorFormat)
{
    switch (sectorFormat) {
    case -3:
        return 15;
    case 8:
        return 1;
    case 10:
        return 2;
    case 13:
        return 3;
    default:
        break;
    }
    if (trackType == 1 || trackType == 2)
        return 3;
    return trackType == 3 ? 4 : -1;
}

std::int32_t TrackTypeToDevWriteMode(MediaObject*, std::int32_t trackType)
{
    if (trackType == 1 || trackType == 2)
        return 0;
    return trackType == 3 ? 4 : -1;
}
