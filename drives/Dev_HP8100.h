#pragma once
// An ATAPI MMC recorder of the family's common forms: page 5 from zero, closing with 20-s polls and
// a cue sheet whose first pregap the drive generates.
#include "drives/AtapiMmcRecorder.h"

class Dev_HP8100 : public AtapiMmcRecorder {
public:
    explicit Dev_HP8100(ScsiManager* manager);
    ~Dev_HP8100() override;
};
