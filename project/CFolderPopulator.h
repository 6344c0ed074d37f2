#pragma once
// Fills folders of a data tree from file-system objects. For every object it picks the name
// under which the node goes in (and, with a name converter, its converted name), settles a
// clash with a node of that name, and copies the object's times; with PopulateRecursive,
// Populate walks a whole folder tree, one folder at a time from a stack. Holds nothing
// between calls but its converter.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IDataComponentNameConverter.h"
#include "orbx/IDataComponentNamespace.h"
#include "orbx/IDataComponentFolder.h"
#include "orbx/IFolderPopulator.h"
#include "orbx/IFolderPopulatorCallback.h"
#include "orbx/IFilesystemCursor.h"

namespace orbx {

class CFolderPopulator final : public CInterface_Impl<IFolderPopulator, iid::FolderPopulator> {
public:
    // The converter may be null: nodes then carry their names as converted names.
    explicit CFolderPopulator(IDataComponentNameConverter* converter) : converter_(converter) {}

    IDataComponentNode* FindExistingForURIAs(IDataComponentFolder* folder, IString* name, IString* uri,
                                             std::uint32_t flags, IString** outName) override;   // slot 3
    IDataComponentNode* FindExistingAs(IDataComponentFolder* folder, IString* name, IFilesystemObject* object,
                                       std::uint32_t flags, IString** outName) override;         // slot 4
    IDataComponentNode* FindExistingForURI(IDataComponentFolder* folder, IString* uri, std::uint32_t flags,
                                           IString** outName) override;                          // slot 5
    IDataComponentNode* FindExisting(IDataComponentFolder* folder, IFilesystemObject* object, std::uint32_t flags,
                                     IString** outName) override;                                // slot 6
    bool PopulateFromURI(IDataComponentFolder* folder, IString* uri, IFolderPopulatorCallback* callback,
                         std::uint32_t flags) override;                                          // slot 7
    // False when cancelled, and when a folder names one it lies in (by URI): that folder is
    // added but not entered again, and the walk goes on with the others.
    bool Populate(IDataComponentFolder* folder, IFilesystemCursor* cursor, IFolderPopulatorCallback* callback,
                  std::uint32_t flags) override;                                                 // slot 8
    IDataComponentNode* AddURIAs(IDataComponentFolder* folder, IString* name, IString* uri,
                                 IFolderPopulatorCallback* callback, std::uint32_t flags) override;  // slot 9
    IDataComponentNode* AddObjectAs(IDataComponentFolder* folder, IString* name, IFilesystemObject* object,
                                    IFolderPopulatorCallback* callback, std::uint32_t flags) override;  // slot 10
    IDataComponentNode* AddURI(IDataComponentFolder* folder, IString* uri, IFolderPopulatorCallback* callback,
                               std::uint32_t flags) override;                                    // slot 11
    IDataComponentNode* AddObject(IDataComponentFolder* folder, IFilesystemObject* object,
                                  IFolderPopulatorCallback* callback, std::uint32_t flags) override;  // slot 12
    IDataComponentNode* AddEmptyFolder(IDataComponentFolder* folder, IString* name,
                                       IFolderPopulatorCallback* callback, std::uint32_t flags) override;  // slot 13
    void DeletingDestructor(std::uint32_t flags) override;                                       // slot 14
    // The worker behind every adding operation. Without a namespace, one is made for the
    // object when a unique converted name is needed.
    virtual IDataComponentNode* AddObjectInNamespace(IDataComponentFolder* folder, IFilesystemObject* object,
                                                     IFolderPopulatorCallback* callback, std::uint32_t flags,
                                                     IDataComponentNamespace* space);           // slot 15

private:
    // What the name lookup found: the clashing node or none, and the converted name for a
    // new node. freeName is false when no unused converted name could be made.
    struct Lookup {
        Ref<IDataComponentNode> node;
        Ref<IString> name;
        bool freeName = true;
    };

    // The clash check's outcome.
    enum class Clash {
        None = 0,
        FileRemoved = 1,
        FolderGone = 2,  // a folder was removed, or the object merges into it
        Keep = 3,
        ReportOnly = 4,
        NoFreeName = 5,
    };
    struct Resolution {
        Clash clash = Clash::None;
        Lookup lookup;
        Ref<IFilesystemObject> existing;
        Ref<IDataComponentFolder> mergeInto;
    };

    ~CFolderPopulator() override = default;

    Lookup findExistingNode(IDataComponentFolder* folder, IFilesystemObject* object, std::uint32_t flags,
                            IDataComponentNamespace* space);
    Resolution resolveClash(IFilesystemObject* object, IDataComponentFolder* folder,
                            IFolderPopulatorCallback* callback, std::uint32_t flags, IDataComponentNamespace* space);
    Ref<IDataComponentNode> addObject(IDataComponentFolder* folder, IFilesystemObject* object,
                                      IFolderPopulatorCallback* callback, std::uint32_t flags,
                                      IDataComponentNamespace* space);
    Ref<IString> linkSource(IString* uri);
    bool populate(IDataComponentFolder* folder, IFilesystemCursor* cursor, IFolderPopulatorCallback* callback,
                  std::uint32_t flags);

    Ref<IDataComponentNameConverter> converter_;
};

// A cursor on uri through the project family's manager's enumerator, advanced once when
// asked to be; null when nothing opens.
Ref<IFilesystemCursor> OpenPopulatorCursor(IString* uri, bool advance);

} // namespace orbx
