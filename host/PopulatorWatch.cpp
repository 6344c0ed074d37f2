#include "host/PopulatorWatch.h"

#include "host/OrbxLibrary.h"

#include "orbx/IDataComponentFolder.h"
#include "orbx/IDataComponentNode.h"
#include "orbx/IFilesystemObject.h"
#include "orbx/IFolderPopulator.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"

#include <utility>

namespace host {

PopulatorWatch::PopulatorWatch(std::string sourceUrl) : sourceUrl_(std::move(sourceUrl))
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

void PopulatorWatch::OnObjectDone(orbx::IDataComponentNode*, orbx::IFilesystemObject*, orbx::IFilesystemObject*,
                                  std::uint32_t)
{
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

bool PopulatorWatch::addApart(const OrbxLibrary& library, orbx::IFolderPopulator& populator, std::uint32_t flags)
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
            || !populator.PopulateFromURI(folder.get(), library.text(std::string(uri->GetA()) + "/*").get(), this, exact))
            added = false;
    }
    return added;
}

void PopulatorWatch::DeletingDestructor(std::uint32_t) {}

} // namespace host
