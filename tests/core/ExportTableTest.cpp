// Black-box checks of orbx.dll as a host sees it: it loads, and every name of the export
// list resolves undecorated.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> exportNames()
{
    // The build passes a Linux path; under Wine it is reachable through drive Z:.
    std::ifstream def(std::string("Z:") + ORBX_DEF_FILE);
    std::vector<std::string> names;
    std::string line;
    bool inExports = false;
    while (std::getline(def, line)) {
        if (line.rfind("EXPORTS", 0) == 0) { inExports = true; continue; }
        if (!inExports) continue;
        size_t b = line.find_first_not_of(" \t");
        if (b == std::string::npos || line[b] == ';') continue;
        size_t e = line.find_first_of(" \t@=\r", b);
        names.push_back(line.substr(b, e == std::string::npos ? std::string::npos : e - b));
    }
    return names;
}

struct Library {
    HMODULE h = LoadLibraryW(L"orbx.dll");
    ~Library() { if (h) FreeLibrary(h); }
};

} // namespace

TEST(ExportTable, LibraryLoadsAndEveryListedNameResolves)
{
    Library lib;
    ASSERT_NE(lib.h, nullptr) << "LoadLibraryW(orbx.dll) failed: " << GetLastError();
    for (const std::string& name : exportNames())
        EXPECT_NE(GetProcAddress(lib.h, name.c_str()), nullptr) << name;
}
