#pragma once
// The LG 8042B at up to 12x with the family's own speed table.
#include "drives/AtapiMmcRecorder.h"

class Dev_LG8120B : public AtapiMmcRecorder {
public:
    explicit Dev_LG8120B(ScsiManager* manager);
    ~Dev_LG8120B() override;
};
