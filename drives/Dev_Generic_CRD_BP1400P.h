#pragma once
// The Teac CD-512EB forms at up to 16x.
#include "drives/AtapiMmcRecorder.h"

class Dev_Generic_CRD_BP1400P : public AtapiMmcRecorder {
public:
    explicit Dev_Generic_CRD_BP1400P(ScsiManager* manager);
    ~Dev_Generic_CRD_BP1400P() override;
};
