#pragma once
// "EnumWriteSpeeds": the write speeds of the disc in the drive as an orbx::IEnum of
// orbx::IWriteSpeedDescriptor, one per distinct kB/s, or null. Drive-reported speeds are
// snapped to the standard steps of the disc type first.
#include "driver/DriverContext.h"

// The write speed descriptors of GET PERFORMANCE (DVD and BD tables), ascending; the standard
// row when the drive gives none. A speed off the DVD steps ends the list there.
orbx::IEnum* EnumWriteSpeedsFromPerformance(MediaObject* object);
// The write speed descriptors of the capabilities page (CD writers), ascending, skipping a
// speed off the steps; the standard row when the page lists none.
orbx::IEnum* EnumWriteSpeedsFromCapabilities(MediaObject* object);
// The speed row of the table's "GetWriterCaps", in its order; null when it gives no row.
orbx::IEnum* EnumWriteSpeedsFromSpeedRow(MediaObject* object);
