#include "host/RecordedNames.h"

#include "host/Commands.h"
#include "host/OrbxLibrary.h"
#include "host/SourceNotes.h"
#include "host/SpecialFiles.h"
#include "host/UdfPrimaryVolume.h"

#include "orbx/IFilesystemCursor.h"
#include "orbx/IISOFilesystemEnumerator.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"

#include <windows.h>

#include <algorithm>
#include <map>

namespace host {

namespace {

using orbx::Ref;

// ISO 9660 level 1 and Joliet, as the library reads a volume by default; the UDF tree is read
// whatever these say.
constexpr std::uint32_t kVolumeFlags = 0x19;

const wchar_t* const kTreePath[RecordedNames::Trees] = {L"joliet", L"udf"};
const char* const kTreeName[RecordedNames::Trees] = {"Joliet", "UDF"};

struct Entry {
    std::wstring name;
    bool folder;
    std::uint64_t size;
};

// A Joliet file without an extension ends in a dot, which readers drop.
std::wstring compared(const std::wstring& name, bool folder)
{
    if (!folder && !name.empty() && name.back() == L'.')
        return name.substr(0, name.size() - 1);
    return name;
}

std::wstring lastPart(const std::wstring& relative)
{
    const std::size_t cut = relative.rfind(L'\\');
    return cut == std::wstring::npos ? relative : relative.substr(cut + 1);
}

std::wstring parentOf(const std::wstring& relative)
{
    const std::size_t cut = relative.rfind(L'\\');
    return cut == std::wstring::npos ? std::wstring() : relative.substr(0, cut);
}

std::size_t depthOf(const std::wstring& relative) { return std::size_t(std::count(relative.begin(), relative.end(), L'\\')); }

std::size_t commonFront(const std::wstring& a, const std::wstring& b)
{
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

class Reader {
public:
    Reader(const OrbxLibrary& library, std::string base) : library_(library), base_(std::move(base))
    {
        using EnumeratorFn = orbx::IISOFilesystemEnumerator* (*)(orbx::IManager*, std::uint32_t);
        auto make = library.exported<EnumeratorFn>("ORBX_CreateIsoFilesystemEnumerator");
        enumerator_ = Ref<orbx::IISOFilesystemEnumerator>::adopt(make ? make(library.manager(), kVolumeFlags) : nullptr);
    }

    // The entries of a folder of the tree, by its path there; false when it is not found.
    bool list(RecordedNames::Tree tree, const std::wstring& folder, std::vector<Entry>& entries) const
    {
        entries.clear();
        if (!enumerator_)
            return false;
        std::string url = base_ + "/" + utf8(kTreePath[tree]);
        std::size_t start = 0;
        while (start < folder.size()) {
            std::size_t end = folder.find(L'\\', start);
            if (end == std::wstring::npos)
                end = folder.size();
            Ref<orbx::IString> escaped =
                Ref<orbx::IString>::adopt(library_.manager()->EscapeUrl(library_.text(folder.substr(start, end - start)).get()));
            if (!escaped || !escaped->GetA())
                return false;
            url += "/" + std::string(escaped->GetA());
            start = end + 1;
        }
        Ref<orbx::IFilesystemCursor> cursor =
            Ref<orbx::IFilesystemCursor>::adopt(enumerator_->OpenCursor(library_.text(url + "/*.*").get()));
        if (!cursor)
            return false;
        while (cursor->Next()) {
            Ref<orbx::IString> name = Ref<orbx::IString>::adopt(cursor->GetName());
            if (name && name->GetW())
                entries.push_back({name->GetW(), cursor->IsFolder(), cursor->GetSize()});
        }
        return true;
    }

    // The volumes' labels: [Joliet] from the Joliet descriptor, [Udf] the UDF volume's.
    void labels(std::wstring (&out)[RecordedNames::Trees]) const
    {
        if (!enumerator_)
            return;
        Ref<orbx::IFilesystemCursor> volumes =
            Ref<orbx::IFilesystemCursor>::adopt(enumerator_->OpenCursor(library_.text(base_ + "/").get()));
        while (volumes && volumes->Next()) {
            Ref<orbx::IString> uri = Ref<orbx::IString>::adopt(volumes->GetURI());
            Ref<orbx::IString> name = Ref<orbx::IString>::adopt(volumes->GetName());
            const std::string where = uri && uri->GetA() ? uri->GetA() : "";
            const std::wstring label = name && name->GetW() ? name->GetW() : L"";
            for (int tree = 0; tree < RecordedNames::Trees; ++tree)
                if (where.find(":/" + utf8(kTreePath[tree])) != std::string::npos)
                    out[tree] = label;
        }
    }

private:
    const OrbxLibrary& library_;
    std::string base_;
    Ref<orbx::IISOFilesystemEnumerator> enumerator_;
};

// The names of a source folder's entries.
std::vector<std::wstring> sourceNames(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(literalPath(folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.emplace_back(found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

} // namespace

bool RecordedNames::jolietMayRename(std::wstring_view name)
{
    return std::any_of(name.begin(), name.end(), [](wchar_t c) { return c >= 0xD800 && c <= 0xDFFF; });
}

bool RecordedNames::udfMayShorten(std::wstring_view name)
{
    if (name.size() <= 127)
        return false;
    const bool narrow = std::all_of(name.begin(), name.end(), [](wchar_t c) { return std::uint16_t(c) <= 0xFF; });
    return !narrow || name.size() > 254;
}

void RecordedNames::mark(Tree tree, const std::wstring& relative, bool folder, std::uint64_t size)
{
    marks_[tree].push_back({relative, folder, size});
}

void RecordedNames::tell(const OrbxLibrary& library, const std::string& base, const std::wstring& sourceRoot,
                         const std::wstring& label, bool joliet, bool udf, SourceNotes& notes) const
{
    const Reader reader(library, base);
    const bool wanted[Trees] = {joliet, udf};
    if (!label.empty() && (joliet || udf)) {
        const auto tellCut = [&](const char* field, const std::wstring& recorded) {
            if (!recorded.empty() && recorded != label)
                notes.add(SourceNotes::Renamed, std::string(field) + " holds " + std::to_string(recorded.size())
                                                    + " characters: \"" + utf8(label) + "\" is cut to \""
                                                    + utf8(recorded) + "\" there");
        };
        std::wstring recorded[Trees];
        reader.labels(recorded);
        if (joliet)
            tellCut("the Joliet volume label", recorded[Joliet]);
        if (udf) {
            tellCut("the UDF volume identifier", recorded[Udf]);
            tellCut("the UDF primary volume descriptor's volume identifier", UdfPrimaryVolume(library, base).identifier());
        }
    }
    for (int t = 0; t < Trees; ++t) {
        if (!wanted[t] || marks_[t].empty())
            continue;
        const Tree tree = Tree(t);
        // The marks by their folder, the folders from the top down: a folder recorded under
        // another name gives the path of what lies below it in the tree.
        std::map<std::wstring, std::vector<const Mark*>> byFolder;
        for (const Mark& mark : marks_[t])
            byFolder[parentOf(mark.relative)].push_back(&mark);
        std::vector<const std::wstring*> folders;
        for (const auto& [folder, list] : byFolder)
            folders.push_back(&folder);
        std::stable_sort(folders.begin(), folders.end(),
                         [](const std::wstring* a, const std::wstring* b) { return depthOf(*a) < depthOf(*b); });
        std::map<std::wstring, std::wstring> renamedFolders;
        const auto recordedPath = [&](const std::wstring& relative) {
            std::wstring path, walked;
            std::size_t start = 0;
            while (start < relative.size()) {
                std::size_t end = relative.find(L'\\', start);
                if (end == std::wstring::npos)
                    end = relative.size();
                const std::wstring part = relative.substr(start, end - start);
                walked += (walked.empty() ? L"" : L"\\") + part;
                const auto renamed = renamedFolders.find(walked);
                path = renamed != renamedFolders.end() ? renamed->second : path + (path.empty() ? L"" : L"\\") + part;
                start = end + 1;
            }
            return path;
        };
        for (const std::wstring* folder : folders) {
            const std::wstring recordedFolder = recordedPath(*folder);
            std::vector<Entry> entries;
            if (!reader.list(tree, recordedFolder, entries))
                continue;
            // The names no entry of the source folder has are the candidates.
            std::vector<bool> taken(entries.size(), false);
            for (const std::wstring& name : sourceNames(folder->empty() ? sourceRoot : sourceRoot + L"\\" + *folder))
                for (std::size_t i = 0; i < entries.size(); ++i)
                    if (compared(entries[i].name, entries[i].folder) == compared(name, entries[i].folder))
                        taken[i] = true;
            for (const Mark* mark : byFolder[*folder]) {
                const std::wstring name = lastPart(mark->relative);
                // The best of them: the same kind, the same size, the longest front in common
                // with the source's name.
                std::size_t best = entries.size(), bestScore = 0;
                bool tie = false;
                for (std::size_t i = 0; i < entries.size(); ++i) {
                    if (taken[i] || entries[i].folder != mark->folder)
                        continue;
                    const std::size_t score = (mark->folder || entries[i].size == mark->size ? std::size_t(1) << 20 : 0)
                                              + commonFront(entries[i].name, name) + 1;
                    if (score > bestScore) {
                        best = i, bestScore = score, tie = false;
                    } else if (score == bestScore) {
                        tie = true;
                    }
                }
                // Recorded as it is (a name the test only suspected), or not found.
                if (best == entries.size())
                    continue;
                const std::string path = utf8(sourceRoot + L"\\" + mark->relative);
                if (tie) {
                    notes.add(SourceNotes::Renamed, path + " is recorded in " + kTreeName[t]
                                                        + " under another name, which cannot be told from its neighbours'");
                    continue;
                }
                taken[best] = true;
                notes.add(SourceNotes::Renamed,
                          path + " is recorded in " + kTreeName[t] + " as \"" + utf8(entries[best].name) + "\"");
                if (mark->folder)
                    renamedFolders[mark->relative] = recordedFolder + (recordedFolder.empty() ? L"" : L"\\") + entries[best].name;
            }
        }
    }
}

} // namespace host
