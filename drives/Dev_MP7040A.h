#pragma once
// An ATAPI MMC recorder closing as the generic one does, the host writing the first pregap.
#include "drives/AtapiMmcRecorder.h"

class Dev_MP7040A : public AtapiMmcRecorder {
public:
    explicit Dev_MP7040A(ScsiManager* manager);
    ~Dev_MP7040A() override;
};
