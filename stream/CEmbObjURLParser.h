#pragma once
// Parses "embobj:" URLs, which name an object inside a container that is itself named by a
// URL: "embobj:<container>#flat:slice(<start>,<length>)..." for byte ranges of it, and
// "embobj:<container>#fs@<number>:<path>" for a file-system volume in it. The container
// runs to the last "#", so it may hold "#" itself.
#include "regex/CRegEx.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbx {

class IString;

class CEmbObjURLParser {
public:
    enum Kind : std::int32_t { NotRecognised = -1, Flat = 0, Filesystem = 1 };

    CEmbObjURLParser();

    // True when the URL is an "embobj:" URL with a flat fragment of at least one slice or a
    // file-system fragment. A flat fragment takes every slice written one after the other
    // ("slice(0,10)slice(20,5)") in order; text after the last one is ignored. A number that
    // does not fit a signed 64-bit value fails the parse.
    bool Parse(const char* url);
    bool ParseURL(IString* url);

    std::string GetContainerURL() const { return container_; }
    std::string GetFragment() const { return fragment_; }
    std::string GetFilesystemPath() const { return path_; }
    std::int32_t GetKind() const { return kind_; }
    std::int64_t GetFilesystemNumber() const { return filesystemNumber_; }
    std::size_t GetSliceCount() const { return slices_.size(); }
    // Bytes; i below GetSliceCount, else std::out_of_range.
    std::int64_t GetSliceStart(std::size_t i) const { return slices_.at(i).start; }
    std::int64_t GetSliceLength(std::size_t i) const { return slices_.at(i).length; }

private:
    struct Slice {
        std::int64_t start;
        std::int64_t length;
    };

    bool parseFilesystem(const std::string& rest);
    bool parseSlices(const std::string& rest);
    bool appendSlice(const std::string& start, const std::string& length);

    regex::pcre::CRegEx whole_;
    regex::pcre::CRegEx fragmentKind_;
    regex::pcre::CRegEx filesystem_;
    regex::pcre::CRegEx firstSlice_;
    regex::pcre::CRegEx chainedSlices_;
    std::string container_;
    std::string fragment_;
    std::int32_t kind_ = NotRecognised;
    std::string path_;
    std::int64_t filesystemNumber_ = 0;
    std::vector<Slice> slices_;
};

} // namespace orbx
