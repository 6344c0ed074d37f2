#pragma once
// The JVC 2042: the 2020 that erases a whole disc by an asynchronous BLANK.
#include "drives/Dev_JVC2020.h"

class Dev_JVC2042 : public Dev_JVC2020 {
public:
    using Dev_JVC2020::Dev_JVC2020;
    ~Dev_JVC2042() override = default;

    bool canErase() override;                                            // slot 50: true
    bool canEraseQuick() override;                                       // slot 51: false
    bool eraseDisc() override;                                           // slot 52
};
