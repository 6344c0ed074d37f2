/*
 * Finds the test images and drives the enumerator of orbx.dll for the tests. An EnumeratorDll
 * makes a manager first and the enumerator from it, then turns an image path and an inner path
 * into a URL and opens a cursor on it. The free functions consume what such a cursor returns: they
 * copy strings and release them, collect names, or cut an entry's bytes out of the container.
 */
#include "EnumeratorSupport.h"

#include "tavu/utfConversion.h"

#include <fstream>

using namespace orbx;

namespace fstest {

namespace {

// Gives "" both for an unset folder and for a file that can't be opened, so callers have one test
// for a fixture that wasn't made.
std::string inFolder(const std::string& folder, const char* name)
{
    if (folder.empty())
        return "";
    const std::string path = folder + "/" + name;
    return std::ifstream(path, std::ios::binary).good() ? path : "";
}

} // namespace

// Unlike the three below, this path isn't checked, so a missing image shows up as a failure in the
// test and not as a skip.
std::string libcdioImage(const char* name) { return std::string(ORBX_TESTDATA_DIR) + "/libcdio/" + name; }
std::string enumFixture(const char* name) { return inFolder(ORBX_FS_ENUM_FIXTURES, name); }
std::string udfFixture(const char* name) { return inFolder(ORBX_FS_UDF_FIXTURES, name); }
std::string elToritoFixture(const char* name) { return inFolder(ORBX_FS_ELTORITO_DIR, name); }

// Each early return leaves enumerator_ null, which is what ready() reports. Tests must check it
// first, since open and text use the pointers unchecked.
EnumeratorDll::EnumeratorDll()
{
    if (!dll_.loaded())
        return;
    void* manager = nullptr;
    if (!dll_.call<bool>("ORBX_CreateManager", std::int32_t(iid::Manager), &manager) || !manager)
        return;
    manager_ = static_cast<IManager*>(manager);
    enumerator_ = dll_.call<IISOFilesystemEnumerator*>("ORBX_CreateIsoFilesystemEnumerator", manager_, std::uint32_t(0x19));
}

// Releases in the reverse order of creation. dll_ is a member and is destroyed after this body, so
// the library is still there for both calls.
EnumeratorDll::~EnumeratorDll()
{
    if (enumerator_)
        enumerator_->Release();
    if (manager_)
        manager_->Release();
}

Ref<IString> EnumeratorDll::text(const std::string& s) const
{
    return Ref<IString>::adopt(manager_->CreateString(s.c_str(), std::int32_t(s.size())));
}

std::string EnumeratorDll::url(const std::string& image, const std::string& path, std::int64_t offset)
{
    // Z: is the drive Wine maps to the Unix root by default, so image must be an absolute path
    // with forward slashes.
    return "embobj:file:///Z:" + image + "#fs@" + std::to_string(offset) + ":" + path;
}

Ref<IFilesystemCursor> EnumeratorDll::open(const std::string& image, const std::string& path) const
{
    return openUrl(url(image, path));
}

Ref<IFilesystemCursor> EnumeratorDll::openUrl(const std::string& u) const
{
    return Ref<IFilesystemCursor>::adopt(enumerator_->OpenCursor(text(u).get()));
}

std::string takeA(IString* s)
{
    if (!s)
        return "<null>";
    std::string out = s->GetA();
    s->Release();
    return out;
}

std::string takeUtf8(IString* s)
{
    if (!s)
        return "<null>";
    std::string out = tavu::wstringToUtf8(s->GetW());
    s->Release();
    return out;
}

std::vector<std::string> listNames(IFilesystemCursor* cursor)
{
    std::vector<std::string> names;
    // The limit stops a cursor that would go on without end. A null cursor gives an empty list,
    // just like an empty folder.
    while (cursor && cursor->Next() && names.size() < 10000)
        names.push_back(takeUtf8(cursor->GetName()));
    return names;
}

std::vector<std::uint8_t> extentBytes(IFilesystemCursor* cursor, const std::vector<std::uint8_t>& container)
{
    std::vector<std::uint8_t> data;
    Ref<IFilesystemObjectExtents> extents = queryAs<IFilesystemObjectExtents>(cursor, iid::FilesystemObjectExtents);
    if (!extents || !extents->PrepareExtents())
        return data;
    for (std::uint64_t k = 0; k < extents->GetExtentCount(); ++k) {
        const std::uint64_t offset = extents->GetExtentOffset(k), length = extents->GetExtentLength(k);
        // Compares by subtraction because offset + length could wrap around in 64 bits. With a
        // container of 4096 bytes and offset 2048, length 2048 passes and 2049 doesn't. One bad
        // extent discards the bytes already collected.
        if (offset > container.size() || length > container.size() - offset)
            return {};
        data.insert(data.end(), container.begin() + std::ptrdiff_t(offset),
                    container.begin() + std::ptrdiff_t(offset + length));
    }
    return data;
}

} // namespace fstest
