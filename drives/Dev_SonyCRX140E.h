#pragma once
// The Sony CRX100 forms at up to 8x.
#include "drives/AtapiMmcRecorder.h"

class Dev_SonyCRX140E : public AtapiMmcRecorder {
public:
    explicit Dev_SonyCRX140E(ScsiManager* manager);
    ~Dev_SonyCRX140E() override;
};
