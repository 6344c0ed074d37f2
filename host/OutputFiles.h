#pragma once
// The files a command is about to make. The library's serializers write beside a file and
// move over it only once the whole image is there, but a command that ends on a failure or
// an abort must leave no file it made in any case: those that were not there when they were
// named go again unless the command keeps them. A file that stood there before is left as
// it is, whatever happened.
#include <string>
#include <vector>

namespace host {

class OutputFiles {
public:
    OutputFiles() = default;
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    void add(const std::wstring& path);
    // The files stay: the command succeeded.
    void keep() { kept_ = true; }

private:
    struct File {
        std::wstring path;
        bool existed;
    };
    std::vector<File> files_;
    bool kept_ = false;
};

// The BIN file the CUE/BIN serializer writes beside a sheet: the sheet's path without ".cue",
// lower-cased as the serializer names it, with ".bin".
std::wstring binBesideSheet(const std::wstring& sheet);
// The extension with its point, lower-case; empty when the name has none.
std::wstring lowerExtension(const std::wstring& path);

} // namespace host
