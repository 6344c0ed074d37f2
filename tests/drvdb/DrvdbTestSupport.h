#pragma once
// Fixtures of the drive-database tests: database files in a throw-away folder of the prefix
// and database keys under a throw-away key of HKEY_CURRENT_USER, both removed afterwards.
#include "core/Win32.h"

#include <cstdint>
#include <string>

namespace drvdbtest {

class TempFolder {
public:
    // name: a folder name to use below the temporary folder (UTF-8); a fresh one when empty.
    explicit TempFolder(const std::string& name = "");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Windows path (UTF-8).
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "\\" + name; }
    // Writes bytes to name (UTF-8) and returns the file's path.
    std::string write(const std::string& name, const std::string& bytes) const;
    // The file URL of name in this folder.
    std::string url(const std::string& name) const;

private:
    std::string path_;
};

// Writes bytes to a file (UTF-8 path), creating or replacing it.
bool writeFile(const std::string& path, const std::string& bytes);
// Removes a folder with everything in it (UTF-8 path).
void removeTree(const std::string& path);

class TempKey {
public:
    TempKey();
    ~TempKey();
    TempKey(const TempKey&) = delete;
    TempKey& operator=(const TempKey&) = delete;

    // "reg:///HKEY_CURRENT_USER/<path>" of this key.
    std::string url() const;
    // Values below subkey ("" for the key itself), made as they are set.
    void setText(const std::string& subkey, const std::string& name, const std::string& data);
    void setNumber(const std::string& subkey, const std::string& name, std::uint32_t value);

private:
    HKEY create(const std::string& subkey);
    std::string path_;
};

// A database file's text: the root with its attributes, then body.
std::string databaseText(const std::string& rootAttributes, const std::string& body);

} // namespace drvdbtest
