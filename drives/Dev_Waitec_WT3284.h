#pragma once
// An ATAPI MMC recorder that takes its first pregap as six asynchronous writes and ends a
// session-at-once write with two flushes.
#include "drives/AtapiMmcRecorder.h"

class Dev_Waitec_WT3284 : public AtapiMmcRecorder {
public:
    explicit Dev_Waitec_WT3284(ScsiManager* manager);
    ~Dev_Waitec_WT3284() override;
};
