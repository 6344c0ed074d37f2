#pragma once
// The names and labels that an image's (or a written disc's) Joliet and UDF trees record
// otherwise than the source gives them, read back through the library's file-system
// enumerator once the image is whole: Joliet records a character outside the BMP as '_', UDF
// shortens a name too long for its identifier to a part of it with a hash ending, the Joliet
// label holds 16 units, the UDF volume identifier its field and the UDF primary volume
// descriptor's identifier its 32 bytes (UdfPrimaryVolume). The walk marks the entries
// whose names may be recorded so (a cheap test of the name alone), and only their folders are
// read back: a tree without such names costs nothing more.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class OrbxLibrary;
class SourceNotes;

class RecordedNames {
public:
    enum Tree { Joliet, Udf, Trees };

    // Whether the tree may record the name otherwise: a unit outside the BMP (Joliet), a name
    // longer than a file identifier holds (UDF: 127 units, or 254 where every unit is at most
    // U+00FF).
    static bool jolietMayRename(std::wstring_view name);
    static bool udfMayShorten(std::wstring_view name);

    // An entry of the source, by its path below the source folder ('\' between the parts).
    void mark(Tree tree, const std::wstring& relative, bool folder, std::uint64_t size);
    bool empty() const { return marks_[Joliet].empty() && marks_[Udf].empty(); }

    // Notes (SourceNotes::Renamed) the name each marked entry is recorded under, and the
    // label's cut in each tree the image has. base: "embobj:<container>#fs@<offset>:", as
    // the enumerator reads the volume; sourceRoot: the source folder's whole path; label:
    // the label given, empty when none.
    void tell(const OrbxLibrary& library, const std::string& base, const std::wstring& sourceRoot,
              const std::wstring& label, bool joliet, bool udf, SourceNotes& notes) const;

private:
    struct Mark {
        std::wstring relative;
        bool folder;
        std::uint64_t size;
    };
    std::vector<Mark> marks_[Trees];
};

} // namespace host
