#pragma once
// What a random-access area allows: the record that "GetRACaps" fills (caller-allocated), one
// byte per capability, 0 or 1.
#include <cstdint>

struct RACaps {
    std::uint8_t read = 0;
    std::uint8_t write = 0;
    std::uint8_t verify = 0;                     // "Verify" may be used
    std::uint8_t writeAndVerify = 0;             // "WriteAndVerify" may be used
    std::uint8_t flushAfterWriteBeforeRead = 0;  // written blocks are flushed before they are read back
};
