#pragma once
// The HP 9200: the Panasonic 7582 without underrun protection, erasing as the generic recorder,
// and a cue sheet whose first pregap the drive generates, so the host writes none.
#include <cstdint>

#include "drives/Dev_Panasonic7582.h"

class Dev_HP9200 : public Dev_Panasonic7582 {
public:
    explicit Dev_HP9200(ScsiManager* manager);
    ~Dev_HP9200() override;

    bool canErase() override;                                            // slot 50: true
    bool canEraseQuick() override;                                       // slot 51: false
    bool eraseDisc() override;                                           // slot 52
    bool eraseQuick() override;                                          // slot 53

protected:
    const std::uint32_t* defaultSpeeds() const override;
    MmcCueSheetForm cueSheetForm() const override;
    bool writesFirstPregap() const override;
};
