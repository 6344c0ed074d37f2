#pragma once
// The Sony CRX100 forms at up to 10x, the first track's pregap entry taken as audio too.
#include "drives/AtapiMmcRecorder.h"

class Dev_SonyCRX145E : public AtapiMmcRecorder {
public:
    explicit Dev_SonyCRX145E(ScsiManager* manager);
    ~Dev_SonyCRX145E() override;
};
