// orbx-host ls <image | drive> [--joliet | --udf]: every folder and file of one tree of a
// data disc or image, as the library's file-system enumerator reads it, one per line with
// its path from the root.
#include "host/Commands.h"
#include "host/FilesystemSource.h"
#include "host/HostFeedback.h"
#include "host/Interruption.h"
#include "host/OrbxLibrary.h"
#include "host/Report.h"

#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "orbx/IFilesystemCursor.h"

#include <cstdio>

namespace host {

namespace {

using orbx::Ref;

// A disc's folders may point back at their parents; no tree a writer makes is this deep.
constexpr int kDeepest = 128;

struct Tree {
    const char* path;  // the enumerator's name of the tree
    const char* shown;
};

constexpr Tree kIso9660{"iso9660", "ISO 9660"};
constexpr Tree kJoliet{"joliet", "Joliet"};
constexpr Tree kUdf{"udf", "UDF"};

std::wstring nameOf(orbx::IFilesystemCursor* cursor)
{
    Ref<orbx::IString> name = Ref<orbx::IString>::adopt(cursor->GetName());
    return name && name->GetW() ? name->GetW() : L"";
}

// Files as "size  path", folders as "path/" after a blank size, so that the path is all
// that follows the first two blanks after the column.
bool list(orbx::IFilesystemCursor* folder, const std::string& above, int depth, std::string& error)
{
    if (depth > kDeepest) {
        error = "the tree is deeper than " + std::to_string(kDeepest) + " levels at " + above;
        return false;
    }
    while (folder->Next()) {
        // A disc's tree of many files takes a while; a listing cut short wants no error line.
        if (Interruption::requested())
            return false;
        const std::string path = above + utf8(nameOf(folder));
        if (!folder->IsFolder()) {
            std::printf("%12llu  %s\n", static_cast<unsigned long long>(folder->GetSize()), path.c_str());
            continue;
        }
        std::printf("%12s  %s/\n", "", path.c_str());
        Ref<orbx::IFilesystemCursor> children = Ref<orbx::IFilesystemCursor>::adopt(folder->OpenChildren());
        if (!children) {
            error = "the folder " + path + " cannot be read";
            return false;
        }
        if (!list(children.get(), path + "/", depth + 1, error))
            return false;
    }
    return true;
}

} // namespace

int lsCommand(const Arguments& args)
{
    const CommandWords words = splitWords(args, {L"--joliet", L"--udf"}, {});
    if (!words.error.empty())
        return complain(BadInput, words.error);
    if (words.operands.size() != 1)
        return complain(BadInput, "ls takes one image or drive (orbx-host --help)");
    if (words.flags.size() > 1)
        return complain(BadInput, "ls lists one tree: --joliet or --udf, not both");
    if (const std::string why = FilesystemSource::check(words.operands[0]); !why.empty())
        return complain(BadInput, why);
    const Tree& tree = words.flags.count(L"--joliet") ? kJoliet : words.flags.count(L"--udf") ? kUdf : kIso9660;

    OrbxLibrary library;
    if (!library.open())
        return complain(Failed, library.error());
    Report report(library);
    HostFeedback feedback(library, report);
    FilesystemSource source(library);
    if (const int code = source.open(words.operands[0], report); code != Done)
        return code;
    Ref<orbx::IFilesystemCursor> root = source.root(tree.path);
    if (!root)
        return complain(Failed, source.title() + " has no " + tree.shown + " tree");
    std::string error;
    if (!list(root.get(), "", 0, error)) {
        std::fflush(stdout);
        return Interruption::requested() ? endAborted(report) : complain(Failed, error);
    }
    return Done;
}

} // namespace host
