#pragma once
// The driver mapper's fixtures: a library folder of the test's own (a module loaded from a
// throw-away folder stands in for the library's file), fake driver records and fake
// alternatives lists whose entries tell themselves apart by address.
#include "tests/drvdb/DrvdbTestSupport.h"

#include "driver/MediaDriver.h"
#include "driver/OperationAlternatives.h"
#include "drvdb/AlternativeLists.h"

#include <string>

namespace drvdbtest {

// While it lives, the library's folder is a throw-away folder.
class LibraryFolder {
public:
    LibraryFolder();
    ~LibraryFolder();
    LibraryFolder(const LibraryFolder&) = delete;
    LibraryFolder& operator=(const LibraryFolder&) = delete;

    const TempFolder& folder() const { return folder_; }
    bool loaded() const { return module_ != nullptr; }

private:
    TempFolder folder_;
    HMODULE module_ = nullptr;
    HMODULE previous_ = nullptr;
};

// The folder of the running test program, with its closing backslash.
std::string programFolder();

// Fake lists: "ModeSense", "OpenTray" and "Read" of three entries each, "Write" of two whose
// second is not built.
drvdb::AlternativeLists fakeLists();
// The entry at position of the fake list of that name.
AnyOperation fakeEntry(const char* list, int position);

// A driver record whose six mapped driver operations and every table's "Read" and "Write" are
// the fake lists' entries 0. Owns its tables.
class FakeDriver {
public:
    FakeDriver();
    ~FakeDriver() { FreeMediaOpTables(&record_); }
    FakeDriver(const FakeDriver&) = delete;
    FakeDriver& operator=(const FakeDriver&) = delete;
    MediaDriver& record() { return record_; }

private:
    MediaDriver record_{};
};

// A per-drive copy: tables of its own, freed with it.
class DriverCopy {
public:
    DriverCopy() { AllocMediaOpTables(&copy_); }
    ~DriverCopy() { FreeMediaOpTables(&copy_); }
    DriverCopy(const DriverCopy&) = delete;
    DriverCopy& operator=(const DriverCopy&) = delete;
    MediaDriver* get() { return &copy_; }

private:
    MediaDriver copy_{};
};

} // namespace drvdbtest
