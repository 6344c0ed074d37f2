#pragma once
// The Teac CD-512EB forms at up to 8x.
#include "drives/AtapiMmcRecorder.h"

class Dev_NEC_NR7500A : public AtapiMmcRecorder {
public:
    explicit Dev_NEC_NR7500A(ScsiManager* manager);
    ~Dev_NEC_NR7500A() override;
};
