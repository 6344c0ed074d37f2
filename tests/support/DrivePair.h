#pragma once
// The recorder and reader objects of one virtual drive, for tests that bind a driver context
// by hand: the reader works on the recorder's transfer and sense buffers, as the pair of an
// opened driver does.
#include "core/Library.h"
#include "driver/DriverContext.h"
#include "drives/ScsiCDRom.h"
#include "drives/ScsiDevice.h"

namespace orbxtest {

struct DrivePair {
    // As the drive objects' own attach: the first argument is not used.
    bool attach(int unused, int hostAdapter, int target)
    {
        if (!recorder.attach(unused, hostAdapter, target) || !reader.attach(unused, hostAdapter, target))
            return false;
        reader.setTransferBuffer(recorder.getTransferBuffer());
        reader.setSenseBuffer(recorder.getSenseBuffer());
        return true;
    }
    const char* getErrorText() { return recorder.getErrorText(); }
    void bind(DriverContext& context)
    {
        context.recorder = &recorder;
        context.reader = &reader;
    }

    ScsiDevice recorder{&orbx::scsiManager()};
    ScsiCDRom reader{&orbx::scsiManager()};
};

} // namespace orbxtest
