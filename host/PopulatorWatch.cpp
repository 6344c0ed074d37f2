#include "host/PopulatorWatch.h"

#include "host/Commands.h"
#include "host/FileTimes.h"
#include "host/OrbxLibrary.h"
#include "host/SourceNotes.h"
#include "host/SpecialFiles.h"

#include "orbx/IDataComponentFolder.h"
#include "orbx/IDataComponentNode.h"
#include "orbx/IFilesystemObject.h"
#include "orbx/IFolderPopulator.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace host {

PopulatorWatch::PopulatorWatch(const OrbxLibrary& library, std::string sourceUrl, SourceNotes& notes)
    : library_(library), notes_(notes), sourceUrl_(std::move(sourceUrl))
{
    if (sourceUrl_.empty() || sourceUrl_.back() != '/')
        sourceUrl_ += '/';
}

bool PopulatorWatch::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    const bool mine = interfaceNumber == orbx::iid::Main || interfaceNumber == orbx::iid::FolderPopulatorCallback;
    *out = mine ? static_cast<orbx::IFolderPopulatorCallback*>(this) : nullptr;
    return mine;
}

void PopulatorWatch::OnEnterFolder(orbx::IDataComponentFolder* folder) { folder_ = orbx::Ref<orbx::IDataComponentFolder>(folder); }

void PopulatorWatch::OnObjectDone(orbx::IDataComponentNode* node, orbx::IFilesystemObject* object,
                                  orbx::IFilesystemObject*, std::uint32_t result)
{
    if (!node || !object || (result != orbx::PopulateResultAdded && result != orbx::PopulateResultReplaced))
        return;
    noteTimes(*node, *object);
    orbx::Ref<orbx::IString> name = orbx::Ref<orbx::IString>::adopt(node->GetName());
    const std::wstring text = name && name->GetW() ? name->GetW() : L"";
    const bool joliet = RecordedNames::jolietMayRename(text), udf = RecordedNames::udfMayShorten(text);
    if (joliet || udf) {
        orbx::Ref<orbx::IString> where = orbx::Ref<orbx::IString>::adopt(node->GetPath());
        std::wstring relative = where && where->GetW() ? where->GetW() : L"";
        if (!relative.empty() && relative.front() == L'/')
            relative.erase(0, 1);
        std::replace(relative.begin(), relative.end(), L'/', L'\\');
        for (auto [tree, marked] : {std::pair{RecordedNames::Joliet, joliet}, std::pair{RecordedNames::Udf, udf}})
            if (marked)
                names_.mark(tree, relative, object->IsFolder(), object->GetSize());
    }
    // The enumerator enters no folder that is a link and lists a special file as an empty
    // one; only folders and empty files are asked about.
    if (object->IsFolder()) {
        const std::wstring path = pathOf(*object);
        const DWORD attributes = GetFileAttributesW(literalPath(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            notes_.add(SourceNotes::UnenteredLink,
                       utf8(path) + " is a link to a folder: it goes in as an empty folder, not entered");
    } else if (object->GetSize() == 0) {
        const std::wstring path = pathOf(*object);
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW(literalPath(path).c_str(), &found);
        if (search != INVALID_HANDLE_VALUE)
            FindClose(search);
        const std::string kind = specialKind(path, search != INVALID_HANDLE_VALUE ? &found : nullptr);
        if (!kind.empty())
            notes_.addSpecial(path, utf8(path) + " is " + kind + ": it goes in as an empty file");
    }
}

std::wstring PopulatorWatch::pathOf(orbx::IFilesystemObject& object) const
{
    orbx::Ref<orbx::IString> source = orbx::Ref<orbx::IString>::adopt(object.GetURI());
    orbx::Ref<orbx::IString> path =
        orbx::Ref<orbx::IString>::adopt(source ? library_.manager()->FileUriToPathString(source.get()) : nullptr);
    return path && path->GetW() ? path->GetW() : source && source->GetW() ? source->GetW() : L"?";
}

// The node holds the times the populator took from the source, which are held at the end of
// the library's clock: the source's own time is asked only for such a node.
void PopulatorWatch::noteTimes(orbx::IDataComponentNode& node, orbx::IFilesystemObject& object)
{
    orbx::FileTimeValue modified{}, created{};
    node.GetTime(&modified, std::int32_t(orbx::NodeTime::Modification));
    node.GetTime(&created, std::int32_t(orbx::NodeTime::Creation));
    std::uint64_t lastWrite = modified.utc / 100, creation = created.utc / 100;
    std::wstring path;
    if (modified.utc == ~std::uint64_t(0) || created.utc == ~std::uint64_t(0)) {
        path = pathOf(object);
        WIN32_FILE_ATTRIBUTE_DATA found{};
        if (GetFileAttributesExW(literalPath(path).c_str(), GetFileExInfoStandard, &found)) {
            lastWrite = std::uint64_t(found.ftLastWriteTime.dwHighDateTime) << 32 | found.ftLastWriteTime.dwLowDateTime;
            creation = std::uint64_t(found.ftCreationTime.dwHighDateTime) << 32 | found.ftCreationTime.dwLowDateTime;
        }
    }
    std::string said = heldTimeNote("last written", lastWrite, modified, true);
    if (said.empty())
        said = heldTimeNote("created", creation, created, false);
    if (said.empty())
        return;
    if (path.empty())
        path = pathOf(object);
    notes_.add(SourceNotes::HeldTime, utf8(path) + ": " + said);
}

bool PopulatorWatch::ShouldReplace(orbx::IInterface* subject, orbx::IFilesystemObject* existing)
{
    orbx::Ref<orbx::IString> uri = orbx::Ref<orbx::IString>::adopt(existing ? existing->GetURI() : nullptr);
    const char* text = uri ? uri->GetA() : nullptr;
    if (!text || std::string(text).compare(0, sourceUrl_.size(), sourceUrl_) != 0)
        return true;
    // The namesake came from the folder too: both stay. The subject is the populator's
    // cursor, which moves on, so its present entry is kept as an object of its own.
    auto* object = static_cast<orbx::IFilesystemObject*>(subject);
    orbx::Ref<orbx::IFilesystemObject> kept =
        object ? orbx::Ref<orbx::IFilesystemObject>::adopt(object->Clone()) : orbx::Ref<orbx::IFilesystemObject>();
    if (kept && folder_)
        apart_.push_back({folder_, kept});
    return false;
}

bool PopulatorWatch::addApart(orbx::IFolderPopulator& populator, std::uint32_t flags)
{
    // With the lookups that respect letter case, nothing more is kept apart.
    const std::uint32_t exact = flags | orbx::PopulateExactCase;
    bool added = true;
    while (!apart_.empty()) {
        const Apart next = std::move(apart_.back());
        apart_.pop_back();
        orbx::Ref<orbx::IDataComponentNode> node =
            orbx::Ref<orbx::IDataComponentNode>::adopt(populator.AddObject(next.folder.get(), next.object.get(), this, exact));
        if (!node) {
            added = false;
            continue;
        }
        if (!next.object->IsFolder() || !(flags & orbx::PopulateRecursive))
            continue;
        orbx::Ref<orbx::IDataComponentFolder> folder =
            orbx::queryAs<orbx::IDataComponentFolder>(node.get(), orbx::iid::DataComponentFolder);
        orbx::Ref<orbx::IString> uri = orbx::Ref<orbx::IString>::adopt(next.object->GetURI());
        if (!folder || !uri || !uri->GetA()
            || !populator.PopulateFromURI(folder.get(), library_.text(std::string(uri->GetA()) + "/*").get(), this, exact))
            added = false;
    }
    return added;
}

void PopulatorWatch::DeletingDestructor(std::uint32_t) {}

} // namespace host
