#pragma once
// An ATAPI MMC recorder with a session-at-once cue sheet whose first pregap the host writes
// (15 runs of 10 zero blocks), closing the session without sending write parameters, and
// speeds up to 12x.
#include "drives/AtapiMmcRecorder.h"

class Dev_Teac_CD_512EB : public AtapiMmcRecorder {
public:
    explicit Dev_Teac_CD_512EB(ScsiManager* manager);
    ~Dev_Teac_CD_512EB() override;
};
