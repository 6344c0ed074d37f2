#include "platform/vor_spti/ScenarioFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform/vor_spti/VendorCommandSet.h"
#include "platform/vor_spti/Win32.h"

namespace vor_spti {
namespace {

class Ini {
 public:
  explicit Ini(const std::string& path) : path_(path) {}

  std::string get(const std::string& section, const char* key, const char* fallback = "") const {
    std::vector<char> buf(ScenarioFile::kMaxValueBytes);
    GetPrivateProfileStringA(section.c_str(), key, fallback, buf.data(), static_cast<DWORD>(buf.size()), path_.c_str());
    return buf.data();
  }
  bool has(const std::string& section, const char* key) const { return get(section, key, "\x01") != "\x01"; }
  // Integers in decimal or 0x hex; *ok turns false on anything else.
  long long number(const std::string& section, const char* key, long long fallback, bool* ok) const {
    const std::string v = get(section, key);
    if (v.empty()) return fallback;
    char* end = nullptr;
    const long long n = std::strtoll(v.c_str(), &end, 0);
    if (!end || *end != 0) *ok = false;
    return n;
  }
  // Every key=value line of a section, in file order.
  CdRomSettings section(const std::string& name) const {
    std::vector<char> buf(ScenarioFile::kMaxValueBytes * 8);
    const DWORD n = GetPrivateProfileSectionA(name.c_str(), buf.data(), static_cast<DWORD>(buf.size()), path_.c_str());
    CdRomSettings lines;
    for (const char* p = buf.data(); p < buf.data() + n && *p; p += std::strlen(p) + 1) {
      const std::string line = p;
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string key = line.substr(0, eq);
      while (!key.empty() && key.back() == ' ') key.pop_back();
      lines.emplace_back(key, line.substr(eq + 1));
    }
    return lines;
  }
  // The names of the file's sections, in file order.
  std::vector<std::string> sectionNames() const {
    std::vector<char> buf(ScenarioFile::kMaxValueBytes * 16);
    const DWORD n = GetPrivateProfileSectionNamesA(buf.data(), static_cast<DWORD>(buf.size()), path_.c_str());
    std::vector<std::string> names;
    for (const char* p = buf.data(); p < buf.data() + n && *p; p += std::strlen(p) + 1) names.emplace_back(p);
    return names;
  }
  void put(const std::string& section, const char* key, const std::string& value) const {
    WritePrivateProfileStringA(section.c_str(), key, value.c_str(), path_.c_str());
  }

 private:
  std::string path_;
};

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool isAbsolute(const std::string& p) {
  return (p.size() > 2 && p[1] == ':') || (!p.empty() && (p[0] == '\\' || p[0] == '/'));
}

// The path made whole against the current folder. The profile functions look for a name that
// is not a whole path in the Windows folder, so every file they are given must be whole.
std::string wholePath(const std::string& path) {
  char buf[MAX_PATH * 2];
  const DWORD n = GetFullPathNameA(path.c_str(), sizeof buf, buf, nullptr);
  return n > 0 && n < sizeof buf ? std::string(buf, n) : path;
}

// Two names of one file: the same whole path, or else the same file of the same volume (a
// short name, another drive letter for the same folder).
bool sameFile(const std::string& a, const std::string& b) {
  if (!strcasecmp(wholePath(a).c_str(), wholePath(b).c_str())) return true;
  auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, info) != 0;
    CloseHandle(h);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION x{}, y{};
  return identity(a, &x) && identity(b, &y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
         x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

// The names of a path, without the "." and ".." steps.
std::vector<std::string> pathNames(const std::string& path) {
  std::vector<std::string> names;
  std::string name;
  for (char c : path + "/") {
    if (c != '/' && c != '\\') {
      name += c;
      continue;
    }
    if (!name.empty() && name != "." && name != "..") names.push_back(name);
    name.clear();
  }
  return names;
}

// Whether a state file's Image key names the image. State files of earlier versions hold the
// path as the scenario gave it, relative to the folder their process ran in, which is the
// state file's own folder or one above it: such a key names the image whose whole path ends
// with the key's names.
bool namesImage(const std::string& key, const std::string& image) {
  if (key.empty()) return false;
  if (isAbsolute(key)) return sameFile(key, image);
  const std::vector<std::string> tail = pathNames(key);
  const std::vector<std::string> whole = pathNames(wholePath(image));
  if (tail.empty() || tail.size() > whole.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i)
    if (strcasecmp(tail[i].c_str(), whole[whole.size() - tail.size() + i].c_str())) return false;
  return true;
}

// DVD-RW is one medium in two modes, sequential and restricted overwrite: formatting and
// blanking switch it from one to the other, so a drive records either for the other.
bool sameMedium(const MediumProfile* recorded, const MediumProfile* given) {
  if (!recorded || !given) return false;
  if (recorded == given) return true;
  auto isDvdRw = [](const MediumProfile* p) {
    return p->number == profile::DvdRwSequential || p->number == profile::DvdRwOverwrite;
  };
  return isDvdRw(recorded) && isDvdRw(given);
}

bool parseHex(const std::string& text, std::vector<uint8_t>* out) {
  out->clear();
  int nibble = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c == ' ' || c == ',' || c == '\t') continue;
    else return false;
    if (nibble < 0) nibble = v;
    else {
      out->push_back(static_cast<uint8_t>(nibble << 4 | v));
      nibble = -1;
    }
  }
  return nibble < 0;
}

std::string toHex(const std::vector<uint8_t>& bytes) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(b, sizeof b, i ? " %02X" : "%02X", bytes[i]);
    s += b;
  }
  return s;
}

bool parseCodes(const std::string& text, std::vector<uint16_t>* out) {
  out->clear();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t comma = text.find(',', pos);
    if (comma == std::string::npos) comma = text.size();
    std::string item = text.substr(pos, comma - pos);
    pos = comma + 1;
    while (!item.empty() && item.front() == ' ') item.erase(item.begin());
    while (!item.empty() && item.back() == ' ') item.pop_back();
    if (item.empty()) continue;
    if (const MediumProfile* p = MediumProfile::byName(item)) {
      out->push_back(p->number);
      continue;
    }
    char* end = nullptr;
    const unsigned long n = std::strtoul(item.c_str(), &end, 16);
    if (!end || *end != 0 || n > 0xFFFF) return false;
    out->push_back(static_cast<uint16_t>(n));
  }
  return true;
}

std::string codesText(const std::vector<uint16_t>& codes) {
  std::string s;
  char b[8];
  for (size_t i = 0; i < codes.size(); ++i) {
    std::snprintf(b, sizeof b, i ? ",%04X" : "%04X", codes[i]);
    s += b;
  }
  return s;
}

// "997,998-999": block addresses and inclusive ranges, decimal or 0x hex.
bool parseRanges(const std::string& text, std::vector<BlockRange>* out) {
  out->clear();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t comma = text.find(',', pos);
    if (comma == std::string::npos) comma = text.size();
    std::string item = text.substr(pos, comma - pos);
    pos = comma + 1;
    while (!item.empty() && item.front() == ' ') item.erase(item.begin());
    while (!item.empty() && item.back() == ' ') item.pop_back();
    if (item.empty()) continue;
    auto number = [](const std::string& f, int64_t* v) {
      char* end = nullptr;
      *v = std::strtoll(f.c_str(), &end, 0);
      return !f.empty() && end && *end == 0 && *v >= 0 && *v <= 0x7FFFFFFF;
    };
    const size_t dash = item.find('-');
    BlockRange r;
    if (!number(item.substr(0, dash), &r.first)) return false;
    r.last = r.first;
    if (dash != std::string::npos && (!number(item.substr(dash + 1), &r.last) || r.last < r.first)) return false;
    out->push_back(r);
  }
  return true;
}

std::string rangesText(const std::vector<BlockRange>& ranges) {
  std::string text;
  for (const BlockRange& r : ranges) {
    if (!text.empty()) text += ",";
    text += std::to_string(r.first);
    if (r.last != r.first) text += "-" + std::to_string(r.last);
  }
  return text;
}

bool parseRules(const std::string& text, std::vector<WriteModeRule>* out) {
  out->clear();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t comma = text.find(',', pos);
    if (comma == std::string::npos) comma = text.size();
    const std::string item = text.substr(pos, comma - pos);
    pos = comma + 1;
    const size_t slash = item.find('/');
    if (slash == std::string::npos) return false;
    auto field = [](const std::string& f, int* v) {
      if (f.find('*') != std::string::npos) {
        *v = -1;
        return true;
      }
      char* end = nullptr;
      *v = static_cast<int>(std::strtol(f.c_str(), &end, 0));
      return end && *end == 0 && *v >= 0 && *v <= 15;
    };
    WriteModeRule r;
    if (!field(item.substr(0, slash), &r.writeType) || !field(item.substr(slash + 1), &r.dataBlockType)) return false;
    out->push_back(r);
  }
  return true;
}

const char* statusName(DiscStatus s) {
  return s == DiscStatus::Blank ? "blank" : s == DiscStatus::Appendable ? "appendable" : "complete";
}

const char* stateName(TrackState s) {
  return s == TrackState::Invisible ? "open" : s == TrackState::Reserved ? "reserved" : "complete";
}

void putMediumState(const Ini& ini, const std::string& ts, const MediumConfig& m) {
  ini.put(ts, "Status", statusName(m.status));
  ini.put(ts, "LastSession", m.lastSessionOpen ? "open" : "closed");
  ini.put(ts, "Formatted", m.formatted ? "1" : "0");
  ini.put(ts, "Capacity", std::to_string(m.capacity));
  ini.put(ts, "LayerBoundary", std::to_string(m.layers.boundary));
  ini.put(ts, "LayerBoundarySet", m.layers.boundarySet ? "1" : "0");
  ini.put(ts, "MiddleAreaStart", std::to_string(m.layers.middleAreaStart));
  ini.put(ts, "MiddleAreaSet", m.layers.middleAreaSet ? "1" : "0");
  ini.put(ts, "Tracks", std::to_string(m.tracks.size()));
  for (size_t i = 0; i < m.tracks.size(); ++i) {
    const TrackConfig& tr = m.tracks[i];
    const std::string trs = ts + ".Track" + std::to_string(i + 1);
    ini.put(trs, "Session", std::to_string(tr.session));
    ini.put(trs, "Start", std::to_string(tr.start));
    ini.put(trs, "Size", std::to_string(tr.size));
    ini.put(trs, "Written", std::to_string(tr.written));
    ini.put(trs, "State", stateName(tr.state));
    ini.put(trs, "Type", tr.audio ? "audio" : tr.mode == 2 ? "mode2" : "data");
    if (tr.form) ini.put(trs, "Form", std::to_string(tr.form));
    ini.put(trs, "BlockSize", std::to_string(tr.blockSize));
    ini.put(trs, "ImageOffset", std::to_string(tr.imageOffset));
  }
}

bool readTracks(const Ini& ini, const std::string& section, MediumConfig& m, std::string* error) {
  bool ok = true;
  const long long count = ini.number(section, "Tracks", 0, &ok);
  if (!ok || count < 0 || count > ScenarioFile::kMaxTracks) {
    *error = section + ": Tracks must be 0.." + std::to_string(ScenarioFile::kMaxTracks);
    return false;
  }
  uint64_t offset = 0;
  for (long long i = 1; i <= count; ++i) {
    const std::string ts = section + ".Track" + std::to_string(i);
    TrackConfig t;
    t.session = static_cast<int>(ini.number(ts, "Session", 1, &ok));
    t.start = ini.number(ts, "Start", 0, &ok);
    t.size = static_cast<uint32_t>(ini.number(ts, "Size", 0, &ok));
    t.written = static_cast<uint32_t>(ini.number(ts, "Written", t.size, &ok));
    t.blockSize = static_cast<uint16_t>(ini.number(ts, "BlockSize", 2048, &ok));
    t.imageOffset = static_cast<uint64_t>(ini.number(ts, "ImageOffset", static_cast<long long>(offset), &ok));
    const std::string state = ini.get(ts, "State", "complete");
    const std::string type = ini.get(ts, "Type", "data");
    if (!strcasecmp(state.c_str(), "complete")) t.state = TrackState::Complete;
    else if (!strcasecmp(state.c_str(), "reserved")) t.state = TrackState::Reserved;
    else if (!strcasecmp(state.c_str(), "open")) t.state = TrackState::Invisible;
    else ok = false;
    if (!strcasecmp(type.c_str(), "audio")) t.audio = true;
    else if (!strcasecmp(type.c_str(), "mode2")) t.mode = 2;
    else if (strcasecmp(type.c_str(), "data")) ok = false;
    t.form = static_cast<uint8_t>(ini.number(ts, "Form", 0, &ok));
    if (t.form > 2 || (t.form && t.mode != 2)) ok = false;
    const uint16_t mode2Bytes = t.form == 1 ? 2048 : t.form == 2 ? 2324 : 2336;
    const uint16_t userBytes = t.audio ? 2352 : t.mode == 2 ? mode2Bytes : 2048;
    if (!ok || t.session < 1 || t.written > t.size || (t.blockSize != userBytes && t.blockSize != 2352) ||
        t.start < -150) {
      *error = ts + ": bad track settings";
      return false;
    }
    if (t.state == TrackState::Invisible && i != count) {
      *error = ts + ": only the last track can be open";
      return false;
    }
    offset = t.imageOffset + uint64_t(t.state == TrackState::Invisible ? t.written : t.size) * t.blockSize;
    m.tracks.push_back(t);
  }
  return true;
}

// The keys that change as a disc is recorded, shared by saved scenarios and state files.
bool readMediumState(const Ini& ini, const std::string& section, MediumConfig& m, std::string* error) {
  bool ok = true;
  const std::string status = ini.get(section, "Status", "blank");
  if (!strcasecmp(status.c_str(), "blank")) m.status = DiscStatus::Blank;
  else if (!strcasecmp(status.c_str(), "appendable")) m.status = DiscStatus::Appendable;
  else if (!strcasecmp(status.c_str(), "complete")) m.status = DiscStatus::Complete;
  else {
    *error = section + ": Status is blank, appendable or complete";
    return false;
  }
  m.lastSessionOpen = !strcasecmp(ini.get(section, "LastSession", "closed").c_str(), "open");
  m.formatted = ini.number(section, "Formatted", 0, &ok) != 0;
  const long long capacity = ini.number(section, "Capacity", 0, &ok);
  if (!ok || capacity < 0 || capacity > 0x7FFFFFFF) {
    *error = section + ": bad Capacity";
    return false;
  }
  m.capacity = static_cast<uint32_t>(capacity);
  const long long boundary = ini.number(section, "LayerBoundary", 0, &ok);
  const long long middle = ini.number(section, "MiddleAreaStart", 0, &ok);
  if (!ok || boundary < 0 || boundary > 0x7FFFFFFF || middle < 0 || middle > 0x7FFFFFFF) {
    *error = section + ": bad LayerBoundary or MiddleAreaStart";
    return false;
  }
  m.layers.boundary = static_cast<uint32_t>(boundary);
  m.layers.boundarySet = ini.number(section, "LayerBoundarySet", 0, &ok) != 0;
  m.layers.middleAreaStart = static_cast<uint32_t>(middle);
  m.layers.middleAreaSet = ini.number(section, "MiddleAreaSet", 0, &ok) != 0;
  m.tracks.clear();
  return readTracks(ini, section, m, error);
}

// The whole file, or false when it cannot be read.
bool readWholeFile(const std::string& path, std::vector<uint8_t>* out) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart <= 0x7FFFFFFF;
  if (ok) {
    out->resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    ok = out->empty() || (ReadFile(h, out->data(), static_cast<DWORD>(out->size()), &got, nullptr) && got == out->size());
  }
  CloseHandle(h);
  return ok;
}

bool readIdentification(const Ini& ini, const std::string& section, const std::string& folder, MediumConfig& m,
                        std::string* error) {
  const std::string cdText = ini.get(section, "CdTextFile");
  if (!cdText.empty()) {
    m.cdTextPath = isAbsolute(cdText) ? cdText : folder + cdText;
    if (!readWholeFile(m.cdTextPath, &m.cdTextPacks)) {
      *error = section + ": CdTextFile " + m.cdTextPath + " cannot be read";
      return false;
    }
    // A trailing part shorter than a pack is not a pack.
    m.cdTextPacks.resize(m.cdTextPacks.size() / 18 * 18);
  }
  m.manufacturer = ini.get(section, "MediaManufacturer");
  m.mediaTypeId = ini.get(section, "MediaTypeId");
  if (!parseHex(ini.get(section, "Bca"), &m.bca) || m.bca.size() > 64) {
    *error = section + ": Bca is at most 64 hex bytes";
    return false;
  }
  return true;
}

// A fault section's value without the comment a line may carry after it (" ; ...").
std::string faultValue(std::string v) {
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == ';' && (i == 0 || v[i - 1] == ' ' || v[i - 1] == '\t')) {
      v.resize(i);
      break;
    }
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.erase(v.begin());
  return v;
}

bool wholeNumber(const std::string& text, int base, long long* v) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  *v = std::strtoll(text.c_str(), &end, base);
  return end && *end == 0 && errno == 0;
}

// "03/0C/00": key, ASC and ASCQ of two hex digits each.
bool parseSenseTriple(const std::string& text, FaultSpec* f) {
  if (text.size() != 8 || text[2] != '/' || text[5] != '/') return false;
  uint8_t bytes[3];
  for (int i = 0; i < 3; ++i) {
    std::vector<uint8_t> one;
    if (!parseHex(text.substr(size_t(i) * 3, 2), &one) || one.size() != 1) return false;
    bytes[i] = one[0];
  }
  f->key = bytes[0];
  f->asc = bytes[1];
  f->ascq = bytes[2];
  return true;
}

bool parseFaultKind(const std::string& text, FaultKind* kind) {
  static const struct {
    const char* name;
    FaultKind kind;
  } kinds[] = {{"Sense", FaultKind::Sense},
               {"NotReadyProgress", FaultKind::NotReadyProgress},
               {"Delay", FaultKind::Delay},
               {"ShortTransfer", FaultKind::ShortTransfer},
               {"Refuse", FaultKind::Refuse},
               {"WriteErrorMidTrack", FaultKind::WriteErrorMidTrack},
               {"SignalInCall", FaultKind::SignalInCall}};
  for (const auto& k : kinds)
    if (!strcasecmp(text.c_str(), k.name)) {
      *kind = k.kind;
      return true;
    }
  return false;
}

bool readFault(const Ini& ini, const std::string& section, FaultSpec* f, std::string* error) {
  for (const auto& [key, raw] : ini.section(section)) {
    if (key.empty() || key[0] == ';') continue;
    const std::string value = faultValue(raw);
    const char* k = key.c_str();
    long long n = 0;
    bool ok;
    if (!strcasecmp(k, "Kind")) {
      ok = parseFaultKind(value, &f->kind);
    } else if (!strcasecmp(k, "Sense")) {
      ok = parseSenseTriple(value, f);
    } else if (!strcasecmp(k, "Opcode")) {
      ok = wholeNumber(value, 0, &n) && n >= 0 && n <= 0xFFFF;
      f->opcode = static_cast<uint32_t>(n);
    } else if (!strcasecmp(k, "LbaFirst") || !strcasecmp(k, "LbaLast")) {
      ok = wholeNumber(value, 10, &n) && n >= INT32_MIN && n <= INT32_MAX;
      (!strcasecmp(k, "LbaFirst") ? f->lbaFirst : f->lbaLast) = static_cast<int32_t>(n);
    } else {
      uint32_t* field = !strcasecmp(k, "Skip")            ? &f->skip
                        : !strcasecmp(k, "Count")         ? &f->count
                        : !strcasecmp(k, "DelayMs")       ? &f->delayMs
                        : !strcasecmp(k, "TransferBytes") ? &f->transferBytes
                        : !strcasecmp(k, "ProgressStart") ? &f->progressStart
                        : !strcasecmp(k, "ProgressStep")  ? &f->progressStep
                                                          : nullptr;
      if (!field) {
        *error = section + ": unknown key " + key;
        return false;
      }
      ok = wholeNumber(value, 0, &n) && n >= 0 && n <= 0xFFFFFFFFLL;
      *field = static_cast<uint32_t>(n);
    }
    if (!ok) {
      *error = section + ": " + key + " cannot be " + value;
      return false;
    }
  }
  if (f->lbaFirst > f->lbaLast) {
    *error = section + ": LbaFirst lies after LbaLast";
    return false;
  }
  // The injector counts 0 as "every matching command".
  if (f->count == 0) f->count = UINT32_MAX;
  return true;
}

// The target's sections FaultN, numbered 0, 1, ... without a gap.
bool readFaults(const Ini& ini, const std::string& target, const std::vector<std::string>& sections,
                std::vector<FaultSpec>* out, std::string* error) {
  const std::string prefix = target + ".Fault";
  std::vector<long long> numbers;
  for (const std::string& name : sections) {
    if (name.size() <= prefix.size() || strncasecmp(name.c_str(), prefix.c_str(), prefix.size())) continue;
    const std::string digits = name.substr(prefix.size());
    long long n = 0;
    if (digits.find_first_not_of("0123456789") != std::string::npos || !wholeNumber(digits, 10, &n) ||
        n >= ScenarioFile::kMaxFaults) {
      *error = name + ": a fault section is " + prefix + "0.." + std::to_string(ScenarioFile::kMaxFaults - 1);
      return false;
    }
    numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  for (size_t i = 0; i < numbers.size(); ++i)
    if (numbers[i] != static_cast<long long>(i)) {
      *error = prefix + std::to_string(i) + " is missing or given twice";
      return false;
    }
  out->assign(numbers.size(), FaultSpec{});
  for (size_t i = 0; i < numbers.size(); ++i)
    if (!readFault(ini, prefix + std::to_string(i), &(*out)[i], error)) return false;
  return true;
}

bool readDrive(const Ini& ini, const std::string& section, const std::string& folder,
               const std::vector<std::string>& sections, DriveConfig& d, std::string* error) {
  bool ok = true;
  if (!readFaults(ini, section, sections, &d.faults, error)) return false;
  d.vendor = ini.get(section, "Vendor", d.vendor.c_str());
  d.product = ini.get(section, "Product", d.product.c_str());
  d.revision = ini.get(section, "Revision", d.revision.c_str());
  d.deviceType = static_cast<uint8_t>(ini.number(section, "DeviceType", 5, &ok));
  d.immediatePolls = static_cast<int>(ini.number(section, "ImmediatePolls", 1, &ok));
  d.acceptOversizedRead = ini.number(section, "AcceptOversizedRead", 1, &ok) != 0;
  d.blockDescriptors10 = ini.number(section, "BlockDescriptors10", 1, &ok) != 0;
  d.strictModeSelect = ini.number(section, "StrictModeSelect", 0, &ok) != 0;
  if (const std::string log = ini.get(section, "CommandLog"); !log.empty())
    d.commandLogPath = isAbsolute(log) ? log : folder + log;
  const std::string letter = ini.get(section, "DriveLetter");
  d.driveLetter = letter.empty() ? 0 : static_cast<char>(toupper(static_cast<unsigned char>(letter[0])));
  if (!ok) {
    *error = section + ": a number is malformed";
    return false;
  }
  if (!parseCodes(ini.get(section, "Profiles"), &d.profiles) || !parseCodes(ini.get(section, "Features"), &d.features)) {
    *error = section + ": Profiles and Features are lists of hex codes";
    return false;
  }
  if (!parseHex(ini.get(section, "Page2A"), &d.page2A) || !parseHex(ini.get(section, "Page05"), &d.page05) ||
      !parseHex(ini.get(section, "Page1D"), &d.page1D)) {
    *error = section + ": a page is not hex bytes";
    return false;
  }
  if (!parseRules(ini.get(section, "RefuseWriteModes"), &d.refusedWriteModes)) {
    *error = section + ": RefuseWriteModes is a list of writeType/dataBlockType";
    return false;
  }
  const auto set = VendorCommandSet::byName(ini.get(section, "CommandSet", "mmc"));
  if (!set) {
    *error = section + ": CommandSet is mmc, philips, ims, jvc, teac, sony, yamaha, ro1420, mp6200a or mp6200s";
    return false;
  }
  d.commandSet = *set;
  char key[16];
  for (uint8_t opcode : VendorCommandSet::replyOpcodes(d.commandSet)) {
    std::snprintf(key, sizeof key, "Reply%02X", opcode);
    std::vector<uint8_t> bytes;
    if (!parseHex(ini.get(section, key), &bytes)) {
      *error = section + ": " + key + " is not hex bytes";
      return false;
    }
    if (!bytes.empty()) d.vendorReplies[opcode] = bytes;
  }
  for (const auto& page : VendorCommandSet::defaultPages(d.commandSet)) {
    std::snprintf(key, sizeof key, "Page%02X", page[0]);
    std::vector<uint8_t> bytes;
    if (!parseHex(ini.get(section, key), &bytes)) {
      *error = section + ": " + key + " is not hex bytes";
      return false;
    }
    if (!bytes.empty()) d.vendorPages[page[0]] = bytes;
  }
  if (!VendorCommandSet::isVendor(d.commandSet)) {
    // A multimedia drive may carry the vendor page 0x20 in which some recorders report their
    // speed.
    std::vector<uint8_t> bytes;
    if (!parseHex(ini.get(section, "Page20"), &bytes)) {
      *error = section + ": Page20 is not hex bytes";
      return false;
    }
    if (!bytes.empty()) d.vendorPages[0x20] = bytes;
  }
  const std::string medium = ini.get(section, "Medium", "none");
  if (!strcasecmp(medium.c_str(), "none")) return true;
  MediumConfig& m = d.medium;
  m.profile = MediumProfile::byName(medium);
  if (!m.profile) {
    *error = section + ": unknown Medium " + medium;
    return false;
  }
  std::string image = ini.get(section, "Image");
  if (image.empty()) image = section + ".img";
  m.imagePath = isAbsolute(image) ? image : folder + image;
  if (!readMediumState(ini, section, m, error)) return false;
  d.persist = ini.number(section, "Persist", 0, &ok) != 0;
  if (!ok) {
    *error = section + ": Persist is 0 or 1";
    return false;
  }
  if (!readIdentification(ini, section, folder, m, error)) return false;
  if (!parseRanges(ini.get(section, "UnreadableBlocks"), &m.unreadable)) {
    *error = section + ": UnreadableBlocks is a list of blocks and first-last ranges";
    return false;
  }
  if (!parseRanges(ini.get(section, "ReadFlip"), &m.readFlip)) {
    *error = section + ": ReadFlip is a list of blocks and first-last ranges";
    return false;
  }
  // What the drive recorded last time stands for the disc the scenario describes.
  if (d.persist) ScenarioFile::readState(ScenarioFile::statePath(m), &m);
  return true;
}

bool readCdRoms(const Ini& ini, ScenarioConfig& config, std::string* error) {
  bool ok = true;
  const long long count = ini.number("CdRoms", "Count", -1, &ok);
  if (!ok || count < -1 || count > ScenarioFile::kMaxCdRoms) {
    *error = "CdRoms: Count must be 0.." + std::to_string(ScenarioFile::kMaxCdRoms);
    return false;
  }
  config.cdRomCount = static_cast<int>(count);
  long long drives = 0;
  for (const auto& a : config.adapters)
    for (const auto& t : a.targets) drives += t.has_value();
  const long long objects = count >= 0 ? count : drives;
  for (long long i = 0; i < objects; ++i) {
    const std::string section = "CdRom" + std::to_string(i);
    CdRomSettings settings = ini.section(section);
    CdRomValues check;
    for (const auto& [key, value] : settings)
      if (!check.set(key, value)) {
        *error = section + ": " + key + " is unknown or cannot be " + value;
        return false;
      }
    config.cdRoms.push_back(std::move(settings));
  }
  return true;
}

}  // namespace

std::optional<ScenarioConfig> ScenarioFile::read(const std::string& given, std::string* error) {
  const std::string path = wholePath(given);
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    *error = "scenario not found: " + path;
    return std::nullopt;
  }
  const Ini ini(path);
  const std::string folder = folderOf(path);
  bool ok = true;
  const long long adapters = ini.number("Scenario", "Adapters", 1, &ok);
  if (!ok || adapters < 0 || adapters > kMaxAdapters) {
    *error = "Scenario: Adapters must be 0.." + std::to_string(kMaxAdapters);
    return std::nullopt;
  }
  ScenarioConfig config;
  const std::vector<std::string> sections = ini.sectionNames();
  for (long long a = 0; a < adapters; ++a) {
    const std::string as = "Adapter" + std::to_string(a);
    AdapterConfig adapter;
    adapter.identifier = ini.get(as, "Identifier", adapter.identifier.c_str()).substr(0, 16);
    const long long maxTransfer = ini.number(as, "MaxTransfer", adapter.maxTransfer, &ok);
    const long long targets = ini.number(as, "Targets", 1, &ok);
    const long long reported = ini.number(as, "ReportedTargets", -1, &ok);
    if (!ok || targets < 0 || targets > kMaxTargets || maxTransfer < 2048 || maxTransfer > 0x7FFFFFFF) {
      *error = as + ": Targets must be 0.." + std::to_string(kMaxTargets) + ", MaxTransfer at least 2048";
      return std::nullopt;
    }
    if (reported < -1 || reported > 255) {
      *error = as + ": ReportedTargets must be 0..255";
      return std::nullopt;
    }
    adapter.maxTransfer = static_cast<uint32_t>(maxTransfer);
    adapter.reportedTargets = static_cast<int>(reported);
    for (long long t = 0; t < targets; ++t) {
      const std::string ts = as + ".Target" + std::to_string(t);
      if (!strcasecmp(ini.get(ts, "Present", "1").c_str(), "0")) {
        adapter.targets.emplace_back();
        continue;
      }
      DriveConfig drive;
      if (!readDrive(ini, ts, folder, sections, drive, error)) return std::nullopt;
      adapter.targets.emplace_back(std::move(drive));
    }
    config.adapters.push_back(std::move(adapter));
  }
  const long long status = ini.number("Scenario", "SupportStatus", kAspiSupportReady, &ok);
  if (!ok || status < 0 || status > 0xFF) {
    *error = "Scenario: SupportStatus must be a byte";
    return std::nullopt;
  }
  config.supportStatus = static_cast<uint8_t>(status);
  if (!readCdRoms(ini, config, error)) return std::nullopt;
  if (ini.has("InitLog", "Xml")) config.initLogXml = ini.get("InitLog", "Xml");
  if (ini.has("InitLog", "Text")) config.initLog = ini.get("InitLog", "Text");
  return config;
}

std::string ScenarioFile::statePath(const MediumConfig& medium) { return medium.imagePath + ".state"; }

bool ScenarioFile::readState(const std::string& path, MediumConfig* medium) {
  // An image that is gone took the recorded data with it, so its state would describe blocks
  // that read back as zeros.
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES ||
      GetFileAttributesA(medium->imagePath.c_str()) == INVALID_FILE_ATTRIBUTES)
    return false;
  const Ini ini(wholePath(path));
  const MediumProfile* recordedMedium = MediumProfile::byName(ini.get(kStateSection, "Medium"));
  if (!sameMedium(recordedMedium, medium->profile) || !namesImage(ini.get(kStateSection, "Image"), medium->imagePath))
    return false;
  MediumConfig recorded = *medium;
  std::string ignored;
  if (!readMediumState(ini, kStateSection, recorded, &ignored)) return false;
  recorded.profile = recordedMedium;
  *medium = std::move(recorded);
  return true;
}

bool ScenarioFile::writeState(const std::string& path, const MediumConfig& medium) {
  // A name of its own for every write: the profile functions keep the keys of a file they
  // have seen, deleted or not, and those of an earlier disc must not come back. The move over
  // the old file leaves either the old state or the new one, never a half-written file.
  static std::atomic<uint32_t> writes{0};
  const std::string whole = wholePath(path);
  const std::string temporary =
      whole + "." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(writes++) + ".new";
  DeleteFileA(temporary.c_str());
  const Ini ini(temporary);
  ini.put(kStateSection, "Medium", medium.profile->name);
  ini.put(kStateSection, "Image", wholePath(medium.imagePath));
  putMediumState(ini, kStateSection, medium);
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, temporary.c_str());
  if (MoveFileExA(temporary.c_str(), whole.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  DeleteFileA(temporary.c_str());
  return false;
}

bool ScenarioFile::write(const std::string& path, const ScenarioConfig& config) {
  DeleteFileA(path.c_str());
  const Ini ini(path);
  ini.put("Scenario", "Adapters", std::to_string(config.adapters.size()));
  if (config.supportStatus != kAspiSupportReady) ini.put("Scenario", "SupportStatus", std::to_string(config.supportStatus));
  for (size_t a = 0; a < config.adapters.size(); ++a) {
    const AdapterConfig& adapter = config.adapters[a];
    const std::string as = "Adapter" + std::to_string(a);
    ini.put(as, "Identifier", adapter.identifier);
    ini.put(as, "MaxTransfer", std::to_string(adapter.maxTransfer));
    ini.put(as, "Targets", std::to_string(adapter.targets.size()));
    if (adapter.reportedTargets >= 0) ini.put(as, "ReportedTargets", std::to_string(adapter.reportedTargets));
    for (size_t t = 0; t < adapter.targets.size(); ++t) {
      const std::string ts = as + ".Target" + std::to_string(t);
      if (!adapter.targets[t]) {
        ini.put(ts, "Present", "0");
        continue;
      }
      const DriveConfig& d = *adapter.targets[t];
      ini.put(ts, "Vendor", d.vendor);
      ini.put(ts, "Product", d.product);
      ini.put(ts, "Revision", d.revision);
      ini.put(ts, "DeviceType", std::to_string(d.deviceType));
      ini.put(ts, "Profiles", codesText(d.profiles));
      if (!d.features.empty()) ini.put(ts, "Features", codesText(d.features));
      if (!d.page2A.empty()) ini.put(ts, "Page2A", toHex(d.page2A));
      if (!d.page05.empty()) ini.put(ts, "Page05", toHex(d.page05));
      if (!d.page1D.empty()) ini.put(ts, "Page1D", toHex(d.page1D));
      if (d.driveLetter) ini.put(ts, "DriveLetter", std::string(1, d.driveLetter));
      ini.put(ts, "AcceptOversizedRead", d.acceptOversizedRead ? "1" : "0");
      ini.put(ts, "BlockDescriptors10", d.blockDescriptors10 ? "1" : "0");
      if (d.strictModeSelect) ini.put(ts, "StrictModeSelect", "1");
      ini.put(ts, "ImmediatePolls", std::to_string(d.immediatePolls));
      std::string rules;
      for (const auto& r : d.refusedWriteModes) {
        if (!rules.empty()) rules += ",";
        rules += (r.writeType < 0 ? std::string("*") : std::to_string(r.writeType)) + "/" +
                 (r.dataBlockType < 0 ? std::string("*") : std::to_string(r.dataBlockType));
      }
      if (!rules.empty()) ini.put(ts, "RefuseWriteModes", rules);
      ini.put(ts, "CommandSet", VendorCommandSet::name(d.commandSet));
      char key[16];
      for (const auto& [opcode, bytes] : d.vendorReplies) {
        std::snprintf(key, sizeof key, "Reply%02X", opcode);
        ini.put(ts, key, toHex(bytes));
      }
      for (const auto& [code, bytes] : d.vendorPages) {
        std::snprintf(key, sizeof key, "Page%02X", code);
        ini.put(ts, key, toHex(bytes));
      }
      const MediumConfig& m = d.medium;
      if (!m.profile) {
        ini.put(ts, "Medium", "none");
        continue;
      }
      ini.put(ts, "Medium", m.profile->name);
      ini.put(ts, "Image", m.imagePath);
      if (d.persist) ini.put(ts, "Persist", "1");
      if (!m.cdTextPath.empty()) ini.put(ts, "CdTextFile", m.cdTextPath);
      if (!m.manufacturer.empty()) ini.put(ts, "MediaManufacturer", m.manufacturer);
      if (!m.mediaTypeId.empty()) ini.put(ts, "MediaTypeId", m.mediaTypeId);
      if (!m.bca.empty()) ini.put(ts, "Bca", toHex(m.bca));
      if (!m.unreadable.empty()) ini.put(ts, "UnreadableBlocks", rangesText(m.unreadable));
      if (!m.readFlip.empty()) ini.put(ts, "ReadFlip", rangesText(m.readFlip));
      putMediumState(ini, ts, m);
    }
  }
  if (config.cdRomCount >= 0) ini.put("CdRoms", "Count", std::to_string(config.cdRomCount));
  for (size_t i = 0; i < config.cdRoms.size(); ++i)
    for (const auto& [key, value] : config.cdRoms[i]) ini.put("CdRom" + std::to_string(i), key.c_str(), value);
  if (config.initLogXml) ini.put("InitLog", "Xml", *config.initLogXml);
  if (config.initLog) ini.put("InitLog", "Text", *config.initLog);
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());  // flush the cache
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace vor_spti
