#pragma once
// The enumerator of orbx.dll as a host uses it: the library loaded with LoadLibraryW, the
// manager and the enumerator made by their exports, and their objects called through the
// interface headers, whose slot order is the ABI.
#include "tests/core/OrbxDll.h"

#include "orbx/IManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "orbx/IFilesystemObjectExtents.h"
#include "orbx/IISOFilesystemEnumerator.h"
#include "orbx/IFilesystemCursor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fstest {

// A folder of the shared test images, of genisoimage's enumerator fixtures, of the UDF reader
// fixtures and of the El Torito fixtures; "" where the tools were missing.
std::string libcdioImage(const char* name);
std::string enumFixture(const char* name);
std::string udfFixture(const char* name);
std::string elToritoFixture(const char* name);

class EnumeratorDll {
public:
    EnumeratorDll();
    ~EnumeratorDll();

    bool ready() const { return enumerator_ != nullptr; }
    orbx::IManager* manager() const { return manager_; }
    orbx::IISOFilesystemEnumerator* enumerator() const { return enumerator_; }
    orbx::Ref<orbx::IString> text(const std::string& s) const;
    // "embobj:file:///Z:" + the image's path + "#fs@" + offset + ":" + path.
    static std::string url(const std::string& image, const std::string& path, std::int64_t offset = 0);
    orbx::Ref<orbx::IFilesystemCursor> open(const std::string& image, const std::string& path) const;
    orbx::Ref<orbx::IFilesystemCursor> openUrl(const std::string& url) const;

private:
    orbxtest::OrbxDll dll_;
    orbx::IManager* manager_ = nullptr;
    orbx::IISOFilesystemEnumerator* enumerator_ = nullptr;
};

// The narrow form of a returned string, its reference released; "<null>" for null.
std::string takeA(orbx::IString* s);
// The wide form as UTF-8, its reference released; "<null>" for null.
std::string takeUtf8(orbx::IString* s);
// Every name that Next gives (UTF-8), in order.
std::vector<std::string> listNames(orbx::IFilesystemCursor* cursor);
// The bytes of the container at the current entry's extents, in order.
std::vector<std::uint8_t> extentBytes(orbx::IFilesystemCursor* cursor, const std::vector<std::uint8_t>& container);

} // namespace fstest
