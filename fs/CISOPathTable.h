#pragma once
// One path table of a tree (ECMA-119 9.4): type L with little-endian numbers or type M with
// big-endian ones. Sized once every directory of the tree has its table, filled once both
// tables of the tree have their blocks.
#include "orbx/IManager.h"
#include "orbx/Ref.h"
#include "fs/CISOVolume.h"

#include <memory>

namespace orbx {

class CISOFilesystem;

class CISOVolume::CISOPathTable {
public:
    CISOPathTable(IManager* manager, CISOFilesystem* filesystem, CISODirectoryHierachy* hierarchy, bool typeL);
    virtual ~CISOPathTable();
    CISOPathTable(const CISOPathTable&) = delete;
    CISOPathTable& operator=(const CISOPathTable&) = delete;

    // The size from the identifiers of every table, a zeroed buffer of whole sectors and the
    // stream over it (XA sectors in an XA hierarchy). False when memory runs out.
    bool BuildPathTable();
    // With a reference; null before BuildPathTable.
    IReadStream* GetDataStream();
    // The sum of the record lengths, unrounded: the size a volume descriptor gives.
    std::uint32_t GetSize() const { return size_; }
    void FillPathTable();
    bool IsTypeL() const { return typeL_; }

private:
    Ref<IManager> manager_;
    CISODirectoryHierachy* hierarchy_;
    bool typeL_;
    Ref<IReadStream> data_;
    std::uint8_t* buffer_ = nullptr;  // owned by the stream, which the table holds
    std::uint32_t cursor_ = 0;
    std::uint32_t size_ = 0;
};

} // namespace orbx
