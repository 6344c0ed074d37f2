#include "tests/drvdb/MapperTestSupport.h"

#include "core/Library.h"
#include "tavu/utfConversion.h"

#include <cstring>

namespace drvdbtest {

namespace {

template <int N> orbx::IModePage* fakeModeSense(DriverContext*, std::int32_t, std::int32_t, std::int32_t) { return nullptr; }
template <int N> bool fakeTray(DriverContext*) { return N >= 0; }
template <int N> bool fakeRead(MediaObject*, void*, std::uint32_t, const ReadRequest*, std::uint32_t*, std::uint32_t*)
{
    return N >= 0;
}
template <int N> bool fakeWrite(MediaObject*, std::uint32_t, std::uint32_t, std::uint32_t, bool) { return N >= 0; }
orbx::ICDInfo* fakeReadCdStructure(DriverContext*, std::uint32_t) { return nullptr; }
bool fakeBufferCapacity(DriverContext*, std::uint32_t*, std::uint32_t*) { return false; }
bool fakeModeSelect(DriverContext*, orbx::IModePage*) { return false; }

template <typename F> AnyOperation as(F f) { return reinterpret_cast<AnyOperation>(f); }

const AnyOperation kModeSense[] = {as(fakeModeSense<0>), as(fakeModeSense<1>), as(fakeModeSense<2>), nullptr};
const AnyOperation kOpenTray[] = {as(fakeTray<0>), as(fakeTray<1>), as(fakeTray<2>), nullptr};
const AnyOperation kRead[] = {as(fakeRead<0>), as(fakeRead<1>), as(fakeRead<2>), nullptr};
const AnyOperation kWrite[] = {as(fakeWrite<0>), nullptr, nullptr};

// Driver operation numbers and media slots as the records lay them out.
constexpr std::int32_t kModeSenseOp = 5, kOpenTrayOp = 7, kReadSlot = 19, kWriteSlot = 15;

const OperationAlternatives kLists[] = {
    {"ModeSense", true, kModeSenseOp, kModeSense, 3},
    {"OpenTray", true, kOpenTrayOp, kOpenTray, 3},
    {"Read", false, kReadSlot, kRead, 3},
    {"Write", false, kWriteSlot, kWrite, 2},
};

} // namespace

drvdb::AlternativeLists fakeLists() { return {kLists, int(std::size(kLists))}; }

AnyOperation fakeEntry(const char* list, int position)
{
    const OperationAlternatives* l = fakeLists().find(list);
    return l ? l->entries[position] : nullptr;
}

FakeDriver::FakeDriver()
{
    AllocMediaOpTables(&record_);
    SetDriverName(record_.name, "FAKE-DRV");
    record_.readCdStructure = fakeReadCdStructure;
    record_.getBufferCapacity = fakeBufferCapacity;
    record_.modeSense = fakeModeSense<0>;
    record_.modeSelect = fakeModeSelect;
    record_.openTray = fakeTray<0>;
    record_.closeTray = fakeTray<0>;
    for (MediaOpTable* table : record_.tables) {
        table->read = fakeRead<0>;
        table->write = fakeWrite<0>;
    }
}

std::string programFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path, n);
    return tavu::wstringToUtf8(p.substr(0, p.find_last_of(L'\\') + 1));
}

LibraryFolder::LibraryFolder() : previous_(orbx::moduleHandle())
{
    // Any module will do; loaded without running its code, it only lends its file's folder.
    const std::string module = folder_.file("orbx_stand_in.dll");
    const std::wstring source = tavu::utf8ToWstring(programFolder() + "vor_spti.dll");
    const std::wstring target = tavu::utf8ToWstring(module);
    if (CopyFileW(source.c_str(), target.c_str(), FALSE))
        module_ = LoadLibraryExW(target.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    if (module_)
        orbx::setModuleHandle(module_);
}

LibraryFolder::~LibraryFolder()
{
    orbx::setModuleHandle(previous_);
    if (module_)
        FreeLibrary(module_);
}

} // namespace drvdbtest
