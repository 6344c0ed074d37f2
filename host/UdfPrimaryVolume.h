#pragma once
// The volume identifier of a UDF volume's primary volume descriptor, read from the volume's
// own bytes: the library's file-system enumerator gives the logical volume's identifier as
// the label and nothing of the primary descriptor, whose 32-byte field readers show as well
// and which holds far less of a label.
#include <cstdint>
#include <string>

namespace host {

class OrbxLibrary;

class UdfPrimaryVolume {
public:
    // base: "embobj:<container>#fs@<offset>:", as the enumerator reads the volume.
    UdfPrimaryVolume(const OrbxLibrary& library, const std::string& base);

    // Empty when the volume has no primary descriptor that reads whole, or an empty identifier.
    const std::wstring& identifier() const { return identifier_; }

private:
    std::wstring identifier_;
};

} // namespace host
