#pragma once
// The recorder and reader objects of one virtual drive, for tests that bind a driver context
// by hand: the recorder class that a driver opens on an adapter of few targets for a drive
// without a class of its own, and a reader that works on the recorder's transfer and sense
// buffers, as the pair of an opened driver does.
#include "core/Library.h"
#include "driver/DriverContext.h"
#include "drives/Dev_ATAPIRecorder.h"
#include "drives/ScsiCDRom.h"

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

    Dev_ATAPIRecorder recorder{&orbx::scsiManager()};
    ScsiCDRom reader{&orbx::scsiManager()};
};

} // namespace orbxtest
