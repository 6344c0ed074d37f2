#pragma once
// What `orbx-host image` asks of the volume beyond its tree: an El Torito boot record, the ISO
// 9660 naming level, the UDF revision and the DVD-video arrangement. Read from the command's
// words before the library is loaded, so that a word it cannot use leaves nothing behind;
// handed to the project (the boot record) and to the data-disc creator (the rest) through
// their interfaces.
#include "host/Commands.h"

#include <cstdint>
#include <string>

namespace orbx {
class IDataDiscImageCreator;
class IDataProject;
}

namespace host {

class OrbxLibrary;

class ImageOptions {
public:
    // Empty when the words can be used, else the line that says why not. folder is the
    // tree the image is made of.
    std::string read(const CommandWords& words, const std::wstring& folder);

    // Whether the volume needs a UDF tree: the revision and the DVD-video arrangement are
    // both UDF's.
    bool wantsUdf() const { return udfRevision_ != 0 || dvdVideo_; }
    bool hasBootImage() const { return !bootImage_.empty(); }

    // The boot record's source and options in the project's El Torito component, and the
    // manager's tagging of DVD-video files; before the creator takes the project, whose files
    // join its volume then. False when the project has no boot record to set.
    bool giveProject(const OrbxLibrary& library, orbx::IDataProject* project) const;
    // Level, revision and arrangement in the creator bound to the project; empty when it
    // took them, else what it refused.
    std::string giveCreator(orbx::IDataDiscImageCreator* creator) const;

    // How the summary line names the file systems and what else the volume has.
    std::string isoName() const;
    std::string udfName() const;
    std::string extras() const;

private:
    std::wstring bootImage_;
    std::string platform_ = "x86";
    std::string emulation_ = "noemulation";
    std::int32_t isoLevel_ = -1;   // the settings' level (0 level 1, 1 level 2, 2 Romeo); -1 the creator's own
    std::string levelWord_;
    std::int32_t udfRevision_ = 0;  // as the settings hold it (0x102 ...); 0 the creator's own
    std::string revisionWord_;
    bool dvdVideo_ = false;
};

} // namespace host
