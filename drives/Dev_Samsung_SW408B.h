#pragma once
// The MP 7040A forms at up to 8x.
#include "drives/AtapiMmcRecorder.h"

class Dev_Samsung_SW408B : public AtapiMmcRecorder {
public:
    explicit Dev_Samsung_SW408B(ScsiManager* manager);
    ~Dev_Samsung_SW408B() override;
};
