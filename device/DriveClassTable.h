#pragma once
// The data of drive-class identification (see IdentifyDriveClass).
#include <cstdint>

namespace drive_class {

// Index 0 to 73; indices without a class of their own hold "DEFAULTDRV".
extern const char* const kClassNames[74];

struct RegistryName {
    const char* name;
    std::int16_t index;
};
extern const RegistryName kRegistryNames[73];

enum class Field : std::uint8_t {
    Identification,  // vendor and product from INQUIRY byte 8
    Product,         // the product from INQUIRY byte 16
};

struct IdentificationTest {
    Field field;
    const char* key;
    // Characters compared; where it exceeds the key's length the text must end with the key.
    std::uint8_t length;
    std::int16_t index;
};
extern const IdentificationTest kTests[750];

} // namespace drive_class
