#pragma once
// The Yamaha 200: the 400 at speeds 1 and 2 (m_Speed starting at 2) that closes the session in
// a test write too.
#include <cstdint>

#include "drives/Dev_Yamaha400.h"

class Dev_Yamaha200 : public Dev_Yamaha400 {
public:
    explicit Dev_Yamaha200(ScsiManager* manager);
    ~Dev_Yamaha200() override;

protected:
    const std::uint32_t* defaultSpeeds() const override;                 // 1, 2
    bool closesInTestWrite() const override;                             // true
};
