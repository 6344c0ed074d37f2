#pragma once
// The Yamaha 401 that erases a whole disc (but no session) and always has a tray.
#include "drives/Dev_Yamaha401.h"

class Dev_Yamaha4001 : public Dev_Yamaha401 {
public:
    explicit Dev_Yamaha4001(ScsiManager* manager);
    ~Dev_Yamaha4001() override;
};
