#pragma once
// Files for the settings tests. The stores open them through the library's disk streams; a
// stream factory of the tests' own stands in for those where a write must fail part-way, as
// on a full disk: its input streams hold the whole file in memory, its output streams write
// with the Win32 API and can be told to fail after a number of bytes.
#include "tavu/CURI.h"
#include "tavu/P.h"
#include "tavu/String.h"

#include <cstdint>
#include <string>

namespace settingsTest {

// While it lives, the process-wide stream manager is one that knows only the test factory,
// so that its output streams can be made to fail.
class TestStreamsOnly {
public:
    TestStreamsOnly();
    ~TestStreamsOnly();
    TestStreamsOnly(const TestStreamsOnly&) = delete;
    TestStreamsOnly& operator=(const TestStreamsOnly&) = delete;

private:
    tavu::P<tavu::IBase> saved_;
};

// The next output streams of the test factory fail with a CStreamError once this many bytes were written to
// them; -1 (the default) never fails.
void failWritesAfter(std::int32_t bytes);

// A fresh empty folder for one test, deleted with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The Windows path of a file in the folder.
    std::wstring path(const wchar_t* name) const;
    // Its "file" URI.
    tavu::P<tavu::CURI> uri(const wchar_t* name) const;

private:
    std::wstring folder_;
};

// When ORBX_SETTINGS_OUT names a Linux folder, the bytes are also written there as name, for
// the checks that judge them with Linux tools after the run.
void exportForLinuxCheck(const wchar_t* name, const std::string& bytes);

std::string readFileBytes(const std::wstring& path);
void writeFileBytes(const std::wstring& path, const std::string& bytes);
bool fileExists(const std::wstring& path);

} // namespace settingsTest
