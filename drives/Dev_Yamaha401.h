#pragma once
// An ATAPI MMC recorder that edits the drive's own page 5 instead of building one, has its own speed
// table, starts a drive-generated first pregap with a data-less write and erases nothing.
#include "drives/AtapiMmcRecorder.h"

class Dev_Yamaha401 : public AtapiMmcRecorder {
public:
    explicit Dev_Yamaha401(ScsiManager* manager);
    ~Dev_Yamaha401() override;

protected:
    Dev_Yamaha401(ScsiManager* manager, const Profile& profile);
};
