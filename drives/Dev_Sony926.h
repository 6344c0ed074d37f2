#pragma once
// The Sony 926: the 924 with speeds up to 6x and its own mapping of the write parameters.
#include <cstdint>

#include "drives/Dev_Sony924.h"

class Dev_Sony926 : public Dev_Sony924 {
public:
    using Dev_Sony924::Dev_Sony924;
    ~Dev_Sony926() override = default;

    const std::uint32_t* getWriteSpeeds() override;                      // slot 20: always 1, 2, 4, 6

protected:
    void applyToReply(const WriteParameters& in, std::uint32_t trackSetup) override;
};
