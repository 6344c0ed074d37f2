#pragma once
// The Sony CRX100 forms at up to 12x.
#include "drives/AtapiMmcRecorder.h"

class Dev_SonyCRX160E : public AtapiMmcRecorder {
public:
    explicit Dev_SonyCRX160E(ScsiManager* manager);
    ~Dev_SonyCRX160E() override;
};
