#pragma once
// The media identification slots of the DVD-RAM, BD and HD DVD tables: who made the disc
// ("ReadMediaManufacturerInfo") and its burst cutting area ("ReadMediaBCAInfo"). Every
// operation takes the media object of its disc type first and never throws.
#include "driver/DriverContext.h"

// From the DVD physical format information: the disc type of its book type, then of the
// current profile; the table's capacity. False when the structure cannot be read.
bool ReadMediaManufacturerInfoPhysical(MediaObject* object, MediaManufacturerRecord* record);
// From the BD disc information: the manufacturer and media type of a recordable or
// rewritable disc's information unit, the table's capacity, the current profile's disc type.
bool ReadMediaManufacturerInfoBD(MediaObject* object, MediaManufacturerRecord* record);
// Bytes 4-63 of the BD disc information, when the drive's BD Read feature says it reads the
// burst cutting area.
bool ReadMediaBCAInfoBD(MediaObject* object, MediaBCARecord* record);
