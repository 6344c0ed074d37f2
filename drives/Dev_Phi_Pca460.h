#pragma once
// An ATAPI MMC recorder that wants its page saved (PF and SP) and its speed set again after the
// session-at-once page; the host writes the first pregap.
#include "drives/AtapiMmcRecorder.h"

class Dev_Phi_Pca460 : public AtapiMmcRecorder {
public:
    explicit Dev_Phi_Pca460(ScsiManager* manager);
    ~Dev_Phi_Pca460() override;
};
