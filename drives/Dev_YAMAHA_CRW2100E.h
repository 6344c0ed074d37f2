#pragma once
// The Teac CD-512EB forms at up to 16x.
#include "drives/AtapiMmcRecorder.h"

class Dev_YAMAHA_CRW2100E : public AtapiMmcRecorder {
public:
    explicit Dev_YAMAHA_CRW2100E(ScsiManager* manager);
    ~Dev_YAMAHA_CRW2100E() override;
};
