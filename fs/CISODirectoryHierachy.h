#pragma once
// The layout of one ISO 9660 tree of a build, the primary one or the Joliet one: a record
// table per directory, numbered and placed breadth-first with the children of each
// directory in the tree's sorted order (the path-table order of ECMA-119), then the two
// path tables. It also places the tree's volume descriptor and learns where every file lies.
#include "orbx/IManager.h"
#include "orbx/Ref.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"
#include "orbx/INameConverterFactory.h"

#include <map>
#include <memory>
#include <vector>

namespace orbx {



class CISOVolume::CISODirectoryHierachy {
public:
    // kind 0 the primary tree, 1 the Joliet tree; descriptor: the tree's 2048-byte volume
    // descriptor, which must outlive the hierarchy; dateKind: which node date the records carry.
    CISODirectoryHierachy(IManager* manager, CISOFilesystem* filesystem, CISOVolume* volume, std::int32_t kind,
                          INameConverterFactory* factory, std::uint8_t* descriptor, std::int32_t dateKind);
    virtual ~CISODirectoryHierachy();
    CISODirectoryHierachy(const CISODirectoryHierachy&) = delete;
    CISODirectoryHierachy& operator=(const CISODirectoryHierachy&) = delete;

    // One table per directory of the volume for this tree.
    virtual void AllocateRecordTables();
    virtual CISODirectoryRecordTable* GetRecordTable(std::int32_t index);
    // The next unused table, null when all are handed out.
    virtual CISODirectoryRecordTable* NextRecordTable();
    virtual std::int32_t GetDirectoryNumber(CISODirectoryRecordTable* table);
    // The fields of the tree's descriptor that are known only once the volume is laid out:
    // identifiers, space size, path tables and the root's record.
    virtual void FillVolumeDescriptor();

    // Lays the tree out: every directory extent, then the path tables L and M. False, with
    // message -107 sent, when the sector space has no room.
    bool BuildTables();
    // The descriptor at block (XA sectors in an XA volume), kind 1. False, -107 sent, when
    // the block is taken.
    bool PlaceVolumeDescriptor(std::int32_t block);

    std::int32_t GetDirectoryCount();
    CISODirectory* GetDirectory(std::int32_t index);
    CISODirectoryRecordTable* FindRecordTable(CISONode* node);
    void SetRecordTable(CISONode* node, CISODirectoryRecordTable* table);
    // Records the block in the table of the file's parent; nothing when the parent has no
    // table in this tree.
    void SetFileLocation(CISONode* file, std::uint32_t block);

    bool IsXA() const { return xa_; }
    std::int32_t GetKind() const { return kind_; }
    CISOVolume* GetVolume() const { return volume_; }
    CISOPathTable* GetPathTable(bool typeL) const { return typeL ? typeL_.get() : typeM_.get(); }
    std::int32_t GetPathTableBlock(bool typeL) const { return typeL ? typeLBlock_ : typeMBlock_; }
    std::uint8_t* GetVolumeDescriptor() const { return descriptor_; }
    INameConverterFactory* factory() const { return factory_.get(); }

protected:
    virtual std::unique_ptr<CISODirectoryRecordTable> makeTable();

private:
    // Where the tree's structures go: first fit, from the data start with UDF.
    bool placeStructure(IReadStream* stream, std::int32_t& block);

    bool xa_;
    std::int32_t kind_;
    Ref<IManager> manager_;
    Ref<CISOFilesystem> filesystem_;
    CISOVolume* volume_;
    Ref<INameConverterFactory> factory_;
    std::uint8_t* descriptor_;
    std::int32_t dateKind_;
    std::vector<std::unique_ptr<CISODirectoryRecordTable>> tables_;
    std::size_t cursor_ = 0;
    std::unique_ptr<CISOPathTable> typeM_;
    std::int32_t typeMBlock_ = -1;
    std::unique_ptr<CISOPathTable> typeL_;
    std::int32_t typeLBlock_ = -1;
    std::map<CISONode*, CISODirectoryRecordTable*> map_;
};

class CISOVolume::CISOJolietDirectoryHierachy final : public CISOVolume::CISODirectoryHierachy {
public:
    using CISODirectoryHierachy::CISODirectoryHierachy;

    // The primary fields first, then the Joliet escape sequence and UCS-2 identifiers.
    void FillVolumeDescriptor() override;

protected:
    std::unique_ptr<CISODirectoryRecordTable> makeTable() override;
};

} // namespace orbx
