#pragma once
// The module's process-wide state: which back end answers, loaded on first use from the
// scenario named by VOR_SPTI_SCENARIO or found beside the DLL as vor_spti.ini; without a
// scenario, the system's drives through the pass-through back end.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/vor_spti/AspiDispatcher.h"
#include "platform/vor_spti/IScsiBackend.h"
#include "platform/vor_spti/ScenarioConfig.h"
#include "platform/vor_spti/VirtualBackend.h"

namespace vor_spti {

class ModuleState {
 public:
  static constexpr const char* kScenarioVariable = "VOR_SPTI_SCENARIO";
  static constexpr const char* kScenarioFileName = "vor_spti.ini";

  static ModuleState& instance();

  IScsiBackend& backend();
  AspiDispatcher& dispatcher();
  // Replaces the back end with the scenario's drives (null path: the default lookup). False
  // when the scenario cannot be used; the module then has no adapters and lastError says why.
  bool loadScenario(const char* path);
  bool saveScenario(const char* path);
  VirtualBackend* virtualBackend();
  std::string lastError();
  void setExtendedDriveSearch(int flag);
  // The CD-ROM objects of the back end in use, made on first use; they live until the next
  // scenario is loaded or the module is unloaded.
  int cdRomCount();
  ICdRomObject* cdRomObject(int index);
  // What the module says of its start, as XML fragments (xml) or plain text: the scenario's
  // [InitLog] texts, else a line on the back end it chose. Valid until the next load.
  const wchar_t* initLog(bool xml);
  void deinit();
  // Closes the back end (its image files) when the module is freed; worker threads hold a
  // reference on the module, so none is running by then.
  void releaseOnUnload();

 private:
  void ensureLoaded();
  void ensureCdRoms();
  void describeStart(const std::string& path, const ScenarioConfig* config);
  bool loadLocked(const std::string& path);
  static std::string defaultScenarioPath();

  std::recursive_mutex mutex_;
  std::unique_ptr<IScsiBackend> backend_;
  std::unique_ptr<AspiDispatcher> dispatcher_;
  VirtualBackend* virtual_ = nullptr;
  std::string error_;
  std::vector<std::unique_ptr<CdRomObject>> cdRoms_;
  bool cdRomsMade_ = false;
  int extendedDriveSearch_ = 0;
  std::optional<std::string> givenInitLogXml_, givenInitLog_;
  std::wstring initLogXml_, initLog_;
};

}  // namespace vor_spti
