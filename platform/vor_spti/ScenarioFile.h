#pragma once
// Reads and writes a scenario INI file through the Windows profile functions. The format is
// described in README.md beside this file.
#include <optional>
#include <string>

#include "platform/vor_spti/ScenarioConfig.h"

namespace vor_spti {

class ScenarioFile {
 public:
  // nullopt with a message in *error when the file is missing or a setting is unusable.
  static std::optional<ScenarioConfig> read(const std::string& path, std::string* error);
  static bool write(const std::string& path, const ScenarioConfig& config);

  // The recorded state of a drive that remembers its disc (Persist=1): the medium keys of a
  // saved scenario in one section, beside the image.
  static std::string statePath(const MediumConfig& medium);
  // Replaces *medium's recorded state with the file's when the file names the same medium and
  // image and reads cleanly; false (nothing changed) otherwise.
  static bool readState(const std::string& path, MediumConfig* medium);
  static bool writeState(const std::string& path, const MediumConfig& medium);
  static constexpr const char* kStateSection = "Medium";

  // Limits on what a scenario may ask for.
  static constexpr int kMaxAdapters = 8;
  static constexpr int kMaxTargets = 16;
  static constexpr int kMaxTracks = 99;
  static constexpr int kMaxCdRoms = 32;
  static constexpr int kMaxFaults = 64;  // fault sections per target
  static constexpr size_t kMaxValueBytes = 4096;
};

}  // namespace vor_spti
