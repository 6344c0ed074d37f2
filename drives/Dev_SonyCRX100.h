#pragma once
// An ATAPI MMC recorder that closes without waiting and takes its lead-in as audio whatever the
// first track is.
#include "drives/AtapiMmcRecorder.h"

class Dev_SonyCRX100 : public AtapiMmcRecorder {
public:
    explicit Dev_SonyCRX100(ScsiManager* manager);
    ~Dev_SonyCRX100() override;
};
