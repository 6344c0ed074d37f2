#pragma once
// The features a virtual drive reports through GET CONFIGURATION (MMC-6 5.2, 6.6), derived
// from its supported profiles unless the scenario lists them.
#include <cstdint>
#include <vector>

namespace vor_spti {

enum class ConfigurationRequest : uint8_t { All = 0, Current = 1, One = 2 };

class FeatureList {
 public:
  FeatureList(std::vector<uint16_t> supportedProfiles, std::vector<uint16_t> offeredFeatures);

  // The whole reply (header and descriptors) for the current profile (0: no medium);
  // lastLba is the formatted medium's last block that Random Writable reports.
  std::vector<uint8_t> reply(ConfigurationRequest rt, uint16_t startingFeature, uint16_t currentProfile,
                             uint32_t lastLba = 0) const;
  const std::vector<uint16_t>& profiles() const { return profiles_; }

 private:
  struct Descriptor {
    uint16_t code;
    bool current;
    std::vector<uint8_t> data;  // additional data after the 4-byte descriptor header
  };
  bool offers(uint16_t code) const;
  bool describe(uint16_t code, uint16_t currentProfile, uint32_t lastLba, Descriptor* out) const;

  std::vector<uint16_t> profiles_;  // highest first
  std::vector<uint16_t> features_;  // ascending
};

}  // namespace vor_spti
