#include "platform/vor_spti/ModuleState.h"

#include <vector>

#include "platform/vor_spti/PassThroughBackend.h"
#include "platform/vor_spti/ScenarioFile.h"
#include "platform/vor_spti/Win32.h"

namespace vor_spti {

ModuleState& ModuleState::instance() {
  // Never destroyed by the runtime: at process exit worker threads may already be gone, and
  // waiting for them there would hang. releaseOnUnload frees the back end on FreeLibrary.
  static ModuleState* state = new ModuleState;
  return *state;
}

void ModuleState::releaseOnUnload() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (virtual_) virtual_->persist();
  cdRoms_.clear();
  cdRomsMade_ = false;
  dispatcher_.reset();
  backend_.reset();
  virtual_ = nullptr;
}

std::string ModuleState::defaultScenarioPath() {
  char buf[MAX_PATH * 2];
  const DWORD n = GetEnvironmentVariableA(kScenarioVariable, buf, sizeof buf);
  if (n > 0 && n < sizeof buf) return buf;
  HMODULE self = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&ModuleState::instance), &self))
    return {};
  const DWORD len = GetModuleFileNameA(self, buf, sizeof buf);
  if (len == 0 || len >= sizeof buf) return {};
  std::string path(buf, len);
  const size_t slash = path.find_last_of("\\/");
  path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + kScenarioFileName;
  return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES ? std::string() : path;
}

bool ModuleState::loadLocked(const std::string& path) {
  if (backend_) backend_->drain();
  cdRoms_.clear();
  cdRomsMade_ = false;
  dispatcher_.reset();
  backend_.reset();
  virtual_ = nullptr;
  error_.clear();
  bool ok = true;
  if (path.empty()) {
    backend_ = std::make_unique<PassThroughBackend>();
    describeStart(path, nullptr);
  } else {
    auto config = ScenarioFile::read(path, &error_);
    ok = config.has_value();
    auto v = std::make_unique<VirtualBackend>(ok ? *config : ScenarioConfig{});
    if (ok && !v->problem().empty()) {
      error_ = v->problem();
      ok = false;
      v = std::make_unique<VirtualBackend>(ScenarioConfig{});
    }
    virtual_ = v.get();
    backend_ = std::move(v);
    describeStart(path, ok ? &*config : nullptr);
  }
  dispatcher_ = std::make_unique<AspiDispatcher>(*backend_);
  return ok;
}

void ModuleState::ensureLoaded() {
  if (!backend_) loadLocked(defaultScenarioPath());
}

IScsiBackend& ModuleState::backend() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  ensureLoaded();
  return *backend_;
}

AspiDispatcher& ModuleState::dispatcher() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  ensureLoaded();
  return *dispatcher_;
}

bool ModuleState::loadScenario(const char* path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string p = path ? std::string(path) : defaultScenarioPath();
  if (p.empty()) {
    loadLocked(p);
    error_ = "no scenario named or found";
    return false;
  }
  return loadLocked(p);
}

bool ModuleState::saveScenario(const char* path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!virtual_ || !path) return false;
  ScenarioConfig config = virtual_->snapshot();
  config.initLogXml = givenInitLogXml_;
  config.initLog = givenInitLog_;
  return ScenarioFile::write(path, config);
}

VirtualBackend* ModuleState::virtualBackend() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  ensureLoaded();
  return virtual_;
}

std::string ModuleState::lastError() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return error_;
}

void ModuleState::setExtendedDriveSearch(int flag) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  extendedDriveSearch_ = flag;
}

void ModuleState::ensureCdRoms() {
  ensureLoaded();
  if (cdRomsMade_) return;
  cdRomsMade_ = true;
  std::vector<CdRomValues> values = backend_->cdRoms();
  for (size_t i = 0; i < values.size(); ++i)
    cdRoms_.push_back(std::make_unique<CdRomObject>(static_cast<int32_t>(i), std::move(values[i])));
}

int ModuleState::cdRomCount() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  ensureCdRoms();
  return static_cast<int>(cdRoms_.size());
}

ICdRomObject* ModuleState::cdRomObject(int index) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  ensureCdRoms();
  return index >= 0 && index < static_cast<int>(cdRoms_.size()) ? cdRoms_[static_cast<size_t>(index)].get() : nullptr;
}

namespace {

std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

}  // namespace

void ModuleState::describeStart(const std::string& path, const ScenarioConfig* config) {
  givenInitLogXml_ = config ? config->initLogXml : std::nullopt;
  givenInitLog_ = config ? config->initLog : std::nullopt;
  std::string xml, text;
  if (path.empty()) {
    xml = "<backend name=\"pass-through\"/>";
    text = "no scenario: the system's drives through the pass-through back end";
  } else if (config) {
    const std::string adapters = std::to_string(config->adapters.size());
    xml = "<scenario path=\"" + xmlEscaped(path) + "\" adapters=\"" + adapters + "\"/>";
    text = "scenario " + path + ": " + adapters + " adapters";
  } else {
    xml = "<scenario path=\"" + xmlEscaped(path) + "\" error=\"" + xmlEscaped(error_) + "\"/>";
    text = "scenario " + path + " refused: " + error_;
  }
  initLogXml_ = wide(givenInitLogXml_.value_or(xml));
  initLog_ = wide(givenInitLog_.value_or(text));
}

const wchar_t* ModuleState::initLog(bool xml) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  ensureLoaded();
  return xml ? initLogXml_.c_str() : initLog_.c_str();
}

void ModuleState::deinit() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (backend_) backend_->drain();
  if (virtual_) virtual_->persist();
}

}  // namespace vor_spti
