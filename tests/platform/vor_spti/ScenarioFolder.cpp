#include "tests/platform/vor_spti/ScenarioFolder.h"

#include <atomic>
#include <fstream>
#include <iterator>

#include "platform/vor_spti/Win32.h"

namespace vor_spti_test {
namespace {

void removeTree(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = fd.cFileName;
      if (name == "." || name == "..") continue;
      const std::string full = dir + "\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) removeTree(full);
      else DeleteFileA(full.c_str());
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryA(dir.c_str());
}

}  // namespace

ScenarioFolder::ScenarioFolder() {
  static std::atomic<int> counter{0};
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  // Process ids come again under Wine: only a folder that did not exist yet is taken, so a
  // medium left by an earlier process is never read as this test's.
  do
    path_ = std::string(temp) + "vor_spti_test_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(counter++);
  while (!CreateDirectoryA(path_.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
}

ScenarioFolder::~ScenarioFolder() { removeTree(path_); }

std::string ScenarioFolder::write(const std::string& name, const std::string& text) const {
  const std::string p = file(name);
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

std::string ScenarioFolder::writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
  const std::string p = file(name);
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return p;
}

std::vector<uint8_t> ScenarioFolder::readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vor_spti_test
