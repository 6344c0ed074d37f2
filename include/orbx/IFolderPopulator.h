#pragma once
// Fills a folder of a data tree from file-system objects: single objects, everything a
// cursor yields (with sub-folders on request), or empty folders made from a name.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IDataComponentFolder;
class IDataComponentNode;
class IFilesystemCursor;
class IFilesystemObject;
class IFolderPopulatorCallback;
class IString;

// Flags of every operation.
enum PopulateFlags : std::uint32_t {
    PopulateRecursive = 0x001,       // Populate descends into the folders it adds or merges into
    PopulateAsLinks = 0x002,         // objects that are not folders become links
    PopulateKeepExisting = 0x004,    // a clashing node stays unless the callback says otherwise
    PopulateMatchConverted = 0x008,  // an equal converted name clashes too; no unique names
    PopulateKeepFiles = 0x010,       // a clashing file or link stays
    PopulateKeepFolders = 0x020,     // a clashing folder stays
    PopulateAskAlways = 0x040,       // the callback decides every clash
    PopulateExactCase = 0x080,       // names compare with letter case
    PopulateKeepOtherKind = 0x100,   // a clash of a folder with a non-folder keeps the node
    PopulateReportOnly = 0x400,      // nothing is looked up or added; objects are reported
};

// What happened to one object (OnObjectDone).
enum PopulateResult : std::uint32_t {
    PopulateResultKept = 1,        // a node of the name was kept; nothing added
    PopulateResultInvalid = 2,     // no object, no name, no URI or no free name; nothing added
    PopulateResultReplaced = 3,    // a clashing node was replaced, or a folder merged
    PopulateResultAdded = 4,       // added without a clash
    PopulateResultReportOnly = 5,  // PopulateReportOnly: nothing done
};

class IFolderPopulator : public IInterface {
public:
    // The node that an object of that name (or at uri) would clash with, referenced, or
    // null; outName (may be null) receives the converted name that the lookup produced.
    virtual IDataComponentNode* FindExistingForURIAs(IDataComponentFolder* folder, IString* name, IString* uri,
                                                     std::uint32_t flags, IString** outName) = 0;      // slot 3
    virtual IDataComponentNode* FindExistingAs(IDataComponentFolder* folder, IString* name,
                                               IFilesystemObject* object, std::uint32_t flags,
                                               IString** outName) = 0;                                // slot 4
    virtual IDataComponentNode* FindExistingForURI(IDataComponentFolder* folder, IString* uri,
                                                   std::uint32_t flags, IString** outName) = 0;        // slot 5
    virtual IDataComponentNode* FindExisting(IDataComponentFolder* folder, IFilesystemObject* object,
                                             std::uint32_t flags, IString** outName) = 0;              // slot 6
    // Populate over a cursor opened on uri; false when none opens or when cancelled.
    virtual bool PopulateFromURI(IDataComponentFolder* folder, IString* uri, IFolderPopulatorCallback* callback,
                                 std::uint32_t flags) = 0;                                            // slot 7
    // Adds what the cursor yields; false when the callback cancelled.
    virtual bool Populate(IDataComponentFolder* folder, IFilesystemCursor* cursor,
                          IFolderPopulatorCallback* callback, std::uint32_t flags) = 0;               // slot 8
    // The single-object forms answer the node added or merged into (referenced), or null.
    virtual IDataComponentNode* AddURIAs(IDataComponentFolder* folder, IString* name, IString* uri,
                                         IFolderPopulatorCallback* callback, std::uint32_t flags) = 0;  // slot 9
    virtual IDataComponentNode* AddObjectAs(IDataComponentFolder* folder, IString* name, IFilesystemObject* object,
                                            IFolderPopulatorCallback* callback, std::uint32_t flags) = 0;  // slot 10
    virtual IDataComponentNode* AddURI(IDataComponentFolder* folder, IString* uri,
                                       IFolderPopulatorCallback* callback, std::uint32_t flags) = 0;    // slot 11
    virtual IDataComponentNode* AddObject(IDataComponentFolder* folder, IFilesystemObject* object,
                                          IFolderPopulatorCallback* callback, std::uint32_t flags) = 0;  // slot 12
    // A folder of that name with the source "null:".
    virtual IDataComponentNode* AddEmptyFolder(IDataComponentFolder* folder, IString* name,
                                               IFolderPopulatorCallback* callback, std::uint32_t flags) = 0;  // slot 13
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                                         // slot 14

protected:
    ~IFolderPopulator() = default;
};

} // namespace orbx
