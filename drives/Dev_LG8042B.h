#pragma once
// An ATAPI MMC recorder whose track pages keep the multisession bits of their kind, writing the first
// pregap in runs of 25 blocks and waiting out the lead-out by time.
#include "drives/AtapiMmcRecorder.h"

class Dev_LG8042B : public AtapiMmcRecorder {
public:
    explicit Dev_LG8042B(ScsiManager* manager);
    ~Dev_LG8042B() override;
};
