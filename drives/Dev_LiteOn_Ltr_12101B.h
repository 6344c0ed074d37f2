#pragma once
// The Teac CD-512EB forms.
#include "drives/AtapiMmcRecorder.h"

class Dev_LiteOn_Ltr_12101B : public AtapiMmcRecorder {
public:
    explicit Dev_LiteOn_Ltr_12101B(ScsiManager* manager);
    ~Dev_LiteOn_Ltr_12101B() override;
};
