#pragma once
// The data disc or image file whose trees `ls` and `extract` read through the library's
// file-system enumerator: a name of a drive (its number or its letter) is the disc in it,
// any other name an image file. A disc is read at its last session with a data track that
// holds a file system.
#include "orbx/Ref.h"

#include <string>

namespace orbx {
class ICDR;
class ICDReader_Internal;
class IFilesystemCursor;
class IISOFilesystemEnumerator;
class IReadStream;
}

namespace host {

class OrbxLibrary;
class Report;

class FilesystemSource {
public:
    explicit FilesystemSource(const OrbxLibrary& library);
    ~FilesystemSource();
    FilesystemSource(const FilesystemSource&) = delete;
    FilesystemSource& operator=(const FilesystemSource&) = delete;

    // Before the library is loaded: empty when the name can be tried, else why it cannot.
    static std::string check(const std::wstring& name);

    // Done, or the exit code after its line was shown.
    int open(const std::wstring& name, Report& report);
    // "demo.iso" or "the disc in D:", for the lines that name the source.
    const std::string& title() const { return title_; }
    // "embobj:<container>#fs@<offset>:", the volume as the enumerator reads it; empty before
    // open succeeded.
    const std::string& base() const { return base_; }

    // The root folder of one tree ("iso9660", "joliet" or "udf"), its entries not yet
    // stepped into; null when the source has no such tree.
    orbx::Ref<orbx::IFilesystemCursor> root(const char* tree) const;
    // The bytes of a file the cursor stands on; null, with the thread's last error, when
    // the library cannot open them.
    orbx::Ref<orbx::IReadStream> openFile(orbx::IFilesystemCursor* file) const;

private:
    const OrbxLibrary& library_;
    orbx::Ref<orbx::ICDReader_Internal> drive_;
    orbx::Ref<orbx::ICDR> disc_;
    orbx::Ref<orbx::IISOFilesystemEnumerator> enumerator_;
    std::string base_;  // "embobj:" container "#fs@" offset ":"
    std::string title_;
};

// Whether the name is one a drive goes by rather than a file's.
bool isDriveName(const std::wstring& name);

} // namespace host
