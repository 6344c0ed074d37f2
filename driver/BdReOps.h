#pragma once
// The random-access slots of the BD-RE table: the disc is formatted with its full format
// (type 00h, as the drive lists it), offered as one format entry of blocking factor 32, and
// its single area is what the current capacity descriptor says. Every operation takes the
// media object of BD-RE first and never throws.
#include <cstdint>
#include <vector>

#include "driver/DriverContext.h"

struct RACaps;
struct TrackState;

// The first formattable descriptor of the READ FORMAT CAPACITIES reply with that format type,
// copied to out; false when the reply lists none.
bool FindFormatDescriptor(const std::vector<std::uint8_t>& reply, int formatType, std::uint8_t out[8]);

// "GetCapacity": the largest format entry of a disc that is empty or appendable; 0 for a
// complete disc (without asking for its capacities) and for every failure.
std::int32_t GetCapacityBdRe(MediaObject* object);
// "EnumFormats": one entry of the type 00h descriptor's blocks; the area is not looked at.
orbx::IEnum* EnumFormatsBdRe(MediaObject* object, std::int32_t area);
// "FormatRATrack": FORMAT UNIT with the type 00h descriptor as listed, then up to 80 minutes
// of waiting with the caller's progress; the entry is not looked at.
bool FormatRATrackBdRe(MediaObject* object, std::int32_t area, orbx::IRAAreaFormat* format, MediaProgress progress,
                       void* argument);
// "GetRACaps": everything when the drive lists the BD-RE profile, then the "Caps_*" properties.
bool GetRACapsBdRe(MediaObject* object, RACaps* caps);
// "ReadTrackState" of area 1 from the current capacity descriptor: usable once formatted.
bool ReadTrackStateBdRe(MediaObject* object, std::int32_t area, TrackState* state);
