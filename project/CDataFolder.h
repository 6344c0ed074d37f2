#pragma once
// A folder of a data tree. Its children stand in two ordered sets: the name list and the
// converted-name list, each ordered by its key with ties by node identity, or both in the
// order of insertion. Insertion-ordered folders keep two more sets ordered by key and then
// insertion, so that a lookup gives the first matching child in list order without a scan.
// The folder holds one reference per child and is each child's parent until it lets it go.
#include "orbx/IDataComponentFolder.h"
#include "orbx/IFilesystemCursorCreator.h"
#include "project/TDataNode.h"

#include <cstdint>
#include <set>

namespace orbx {

class CDataFolder;

// The order of one child set.
struct DataChildOrder {
    enum class Key : std::uint8_t { Name, ConvertedName, Insertion };
    // A key of a lookup: it sorts before every node of an equal key.
    struct Probe {
        const wchar_t* text;
        std::uint32_t length;
    };
    using is_transparent = void;

    Key key;
    bool tieByInsertion;

    bool operator()(const CDataNode* a, const CDataNode* b) const;
    bool operator()(const CDataNode* a, const Probe& b) const;
    bool operator()(const Probe& a, const CDataNode* b) const;
};

using DataChildSet = std::set<CDataNode*, DataChildOrder>;

// Besides the node's faces a folder answers 98 with its cursor maker.
class CDataFolder final : public TDataNode<IDataComponentFolder, iid::DataComponentFolder>,
                          public IFilesystemCursorCreator {
public:
    // Throws std::bad_alloc.
    CDataFolder(DataComponentLink* link, IString* name, IString* convertedName, IString* sourceUrl,
                bool nameOrdered);
    // The root: no parent, its own path "/", never part of a path.
    static CDataFolder* createRoot(DataComponentLink* link, IString* name, IString* convertedName,
                                   IString* sourceUrl, bool nameOrdered);

    IDataComponentFolder* CreateFolder(IString* name, IString* convertedName, IString* sourceUrl) override;  // slot 15
    IDataComponentFile* CreateFile(IString* name, IString* convertedName, IString* sourceUrl, std::int64_t size,
                                   IInterface* attachedObject) override;               // slot 16
    IDataComponentLink* CreateLink(IString* name, IString* convertedName, IString* sourceUrl,
                                   std::int64_t size) override;                        // slot 17
    void RemoveChild(IDataComponentNode* node) override;                               // slot 18
    void SetSource(IString* sourceUrl, std::uint32_t flags) override;                  // slot 19
    IEnum* EnumChildren(std::int32_t mask) override;                                   // slot 20
    IDataComponentNode* FindNode(IString* path) override;                              // slot 21
    IDataComponentNode* FindNodeExact(IString* path) override;                         // slot 22
    IDataComponentNode* FindNodeByConvertedName(IString* path) override;               // slot 23
    IDataComponentNode* FindNodeByConvertedNameExact(IString* path) override;          // slot 24

    std::int32_t AddRef() override { return TDataNode::AddRef(); }
    std::int32_t Release() override { return TDataNode::Release(); }
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;
    IFilesystemCursor* CreateCursor(IString* text) override;

    NodeKind kind() const override { return NodeKind::Folder; }

    bool nameOrdered() const { return nameOrdered_; }
    const DataChildSet& nameList() const { return byName_; }
    const DataChildSet& convertedNameList() const
    {
        return nameOrdered_ && convertedApart_ ? byConverted_ : byName_;
    }
    std::size_t childCount() const { return byName_.size(); }
    // Changes whenever a child enters or leaves the lists.
    std::uint64_t generation() const { return generation_; }

    // Takes the child into the lists and becomes its parent, with one reference. Throws
    // std::bad_alloc with nothing changed.
    void addChild(CDataNode* node);
    // Takes the child out of the lists, keeping its reference and parent.
    void unlinkChild(CDataNode* node);
    // Puts an unlinked child back at its places; false without memory for them.
    bool relinkChild(CDataNode* node);
    // Lets go of a child that could not be relinked.
    void dropUnlinkedChild(CDataNode* node);

private:
    ~CDataFolder() override;

    enum class Match : std::uint8_t { IgnoringCase, Exactly };
    IDataComponentNode* lookup(IString* path, bool byConvertedName, Match match);
    CDataNode* findChild(const wchar_t* segment, std::uint32_t length, bool byConvertedName, Match match) const;
    // The set ordered by the key and then by list order.
    const DataChildSet& lookupSet(bool byConvertedName) const;
    bool childNamesAcceptable(IString* name, IString* convertedName, IString* sourceUrl) const;
    void eraseChild(CDataNode* node);
    void insertIntoSets(CDataNode* node);
    void eraseFromSets(CDataNode* node);
    // The set of converted names a lookup uses, and the name-ordered list, as a set of their
    // own; until then the name sets stand for them. Throws std::bad_alloc with nothing changed.
    void setConvertedApart();

    bool nameOrdered_;
    // Most trees give every node its name as the converted name too; the converted sets
    // would then hold the same order as the name sets, so they are kept only once a child's
    // converted name is another text (or, in an insertion-ordered folder, missing).
    bool convertedApart_ = false;
    DataChildSet byName_;
    DataChildSet byConverted_;   // name-ordered folders only
    DataChildSet nameIndex_;     // insertion-ordered folders only
    DataChildSet convertedIndex_;
    std::uint64_t nextSequence_ = 0;
    std::uint64_t generation_ = 0;
};

} // namespace orbx
