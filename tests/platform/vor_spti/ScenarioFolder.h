#pragma once
// A throw-away folder for one test's scenario, images and saved files.
#include <cstdint>
#include <string>
#include <vector>

namespace vor_spti_test {

class ScenarioFolder {
 public:
  ScenarioFolder();
  ~ScenarioFolder();
  ScenarioFolder(const ScenarioFolder&) = delete;
  ScenarioFolder& operator=(const ScenarioFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "\\" + name; }
  std::string write(const std::string& name, const std::string& text) const;
  std::string writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) const;
  static std::vector<uint8_t> readBytes(const std::string& path);

 private:
  std::string path_;
};

}  // namespace vor_spti_test
