#pragma once
// Address and number conversions kept with the device base for the drive classes. MSF
// addresses count 150 blocks before logical block 0; 75 frames a second.
#include <cstdint>

void LbaToMsfParts(std::int32_t lba, std::uint8_t* m, std::uint8_t* s, std::uint8_t* f);
std::uint8_t BcdToBin(std::uint8_t bcd);
std::uint8_t BinToBcd(std::uint8_t value);
std::int32_t BcdMsfToLba(std::uint8_t m, std::uint8_t s, std::uint8_t f);
std::int32_t MsfToLba(std::uint8_t m, std::uint8_t s, std::uint8_t f);
// Through the library's sleep, so that tests never wait.
void SleepSeconds(std::uint32_t seconds);
