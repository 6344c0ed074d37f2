#pragma once
// The Teac CD-512EB forms at up to 16x.
#include "drives/AtapiMmcRecorder.h"

class Dev_TDK_CDRW161040X : public AtapiMmcRecorder {
public:
    explicit Dev_TDK_CDRW161040X(ScsiManager* manager);
    ~Dev_TDK_CDRW161040X() override;
};
