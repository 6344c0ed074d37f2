#pragma once
// The write road's view of the library's folder populator, which adds a folder's tree to the
// project and looks a new object's name up among the folder's nodes without regard to letter
// case, as Windows names files: on a disc left open, a file of the folder then replaces the
// disc's file of the same path in any case. Two entries of the folder itself whose names
// differ only in case (common on Linux) would meet the same way, the second one replacing
// the first; the watch keeps such an entry apart instead, and addApart() adds each with the
// populator's lookups that respect letter case, so that both go in. It notes what the disc
// records otherwise than the folder holds it (SourceNotes).
#include "orbx/IDataComponentFolder.h"
#include "orbx/IFilesystemObject.h"
#include "orbx/IFolderPopulatorCallback.h"
#include "orbx/Ref.h"
#include "host/RecordedNames.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbx {
class IFolderPopulator;
}

namespace host {

class OrbxLibrary;
class SourceNotes;

class PopulatorWatch final : public orbx::IFolderPopulatorCallback {
public:
    // sourceUrl: the URL of the folder being added; a node whose source lies below it came
    // from this population.
    PopulatorWatch(const OrbxLibrary& library, std::string sourceUrl, SourceNotes& notes);
    PopulatorWatch(const PopulatorWatch&) = delete;
    PopulatorWatch& operator=(const PopulatorWatch&) = delete;

    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;
    void OnBegin() override {}
    void OnEnterFolder(orbx::IDataComponentFolder* folder) override;
    void OnObjectDone(orbx::IDataComponentNode* node, orbx::IFilesystemObject* object,
                      orbx::IFilesystemObject* existing, std::uint32_t result) override;
    bool ShouldReplace(orbx::IInterface* subject, orbx::IFilesystemObject* existing) override;
    bool IsCancelled() override { return false; }
    void OnEnd() override {}
    void DeletingDestructor(std::uint32_t flags) override;

    // Adds what was kept apart, each entry beside its namesake and a folder with its whole
    // tree; false when the populator took one of them nowhere.
    bool addApart(orbx::IFolderPopulator& populator, std::uint32_t flags);
    // The entries whose names the disc's Joliet or UDF tree may record otherwise.
    const RecordedNames& names() const { return names_; }

private:
    struct Apart {
        orbx::Ref<orbx::IDataComponentFolder> folder;
        orbx::Ref<orbx::IFilesystemObject> object;
    };

    // The source's path of an object, for the notes.
    std::wstring pathOf(orbx::IFilesystemObject& object) const;
    void noteTimes(orbx::IDataComponentNode& node, orbx::IFilesystemObject& object);

    const OrbxLibrary& library_;
    SourceNotes& notes_;
    std::string sourceUrl_;  // ends in '/'
    orbx::Ref<orbx::IDataComponentFolder> folder_;  // the folder whose entries are being added
    std::vector<Apart> apart_;
    RecordedNames names_;
};

} // namespace host
