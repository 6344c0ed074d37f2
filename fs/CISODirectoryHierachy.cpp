#include "fs/CISODirectoryHierachy.h"

#include "fs/CISODirectory.h"
#include "fs/CISODirectoryRecordTable.h"
#include "fs/CISOPathTable.h"
#include "fs/CSectorSpaceAllocator.h"
#include "fs/CXAReadStream.h"
#include "fs/ISORecords.h"

#include <deque>

namespace orbx {

namespace {

constexpr std::int32_t kNotEnoughSpace = -107;
constexpr std::uint32_t kDescriptorXAFlags = 0x10C;

} // namespace

CISOVolume::CISODirectoryHierachy::CISODirectoryHierachy(IManager* manager, CISOFilesystem* filesystem,
                                                         CISOVolume* volume, std::int32_t kind,
                                                         INameConverterFactory* factory, std::uint8_t* descriptor,
                                                         std::int32_t dateKind)
    : xa_((volume->GetFlags() & fsflags::XA) != 0), kind_(kind), manager_(manager), filesystem_(filesystem),
      volume_(volume), factory_(factory), descriptor_(descriptor), dateKind_(dateKind)
{
    typeL_ = std::make_unique<CISOPathTable>(manager, filesystem, this, true);
    typeM_ = std::make_unique<CISOPathTable>(manager, filesystem, this, false);
}

CISOVolume::CISODirectoryHierachy::~CISODirectoryHierachy()
{
    map_.clear();
    tables_.clear();
}

std::unique_ptr<CISOVolume::CISODirectoryRecordTable> CISOVolume::CISODirectoryHierachy::makeTable()
{
    return std::make_unique<CISODirectoryRecordTable>();
}

std::unique_ptr<CISOVolume::CISODirectoryRecordTable> CISOVolume::CISOJolietDirectoryHierachy::makeTable()
{
    return std::make_unique<CISOJolietDirectoryRecordTable>();
}

void CISOVolume::CISODirectoryHierachy::AllocateRecordTables()
{
    tables_.clear();
    map_.clear();
    const std::int32_t n = GetDirectoryCount();
    for (std::int32_t i = 0; i < n; ++i)
        tables_.push_back(makeTable());
    cursor_ = 0;
}

CISOVolume::CISODirectoryRecordTable* CISOVolume::CISODirectoryHierachy::GetRecordTable(std::int32_t index)
{
    return index >= 0 && std::size_t(index) < tables_.size() ? tables_[std::size_t(index)].get() : nullptr;
}

CISOVolume::CISODirectoryRecordTable* CISOVolume::CISODirectoryHierachy::NextRecordTable()
{
    return cursor_ < tables_.size() ? tables_[cursor_++].get() : nullptr;
}

std::int32_t CISOVolume::CISODirectoryHierachy::GetDirectoryNumber(CISODirectoryRecordTable* table)
{
    for (std::size_t i = 0; i < tables_.size(); ++i)
        if (tables_[i].get() == table)
            return std::int32_t(i + 1);
    return 0;
}

std::int32_t CISOVolume::CISODirectoryHierachy::GetDirectoryCount() { return volume_->GetDirectoryCount(kind_); }

CISODirectory* CISOVolume::CISODirectoryHierachy::GetDirectory(std::int32_t index)
{
    return volume_->GetDirectory(kind_, index);
}

CISOVolume::CISODirectoryRecordTable* CISOVolume::CISODirectoryHierachy::FindRecordTable(CISONode* node)
{
    const auto it = map_.find(node);
    return it == map_.end() ? nullptr : it->second;
}

void CISOVolume::CISODirectoryHierachy::SetRecordTable(CISONode* node, CISODirectoryRecordTable* table)
{
    map_[node] = table;
}

void CISOVolume::CISODirectoryHierachy::SetFileLocation(CISONode* file, std::uint32_t block)
{
    if (CISODirectoryRecordTable* table = FindRecordTable(file->GetParentDirectory()))
        table->SetEntryLocation(file, block);
}

bool CISOVolume::CISODirectoryHierachy::placeStructure(IReadStream* stream, std::int32_t& block)
{
    CSectorSpaceAllocator* space = volume_->GetAllocator();
    bool placed;
    if (volume_->GetFlags() & fsflags::AnyUdf) {
        block = std::int32_t(volume_->GetBaseSector() + volume_->GetStartSector());
        placed = space->AllocateAfter(stream, block, CSectorSpaceAllocator::FileData);
    } else {
        block = -1;
        placed = space->Allocate(stream, block, CSectorSpaceAllocator::FileData);
    }
    if (!placed)
        volume_->ReportError(kNotEnoughSpace, 1);
    return placed;
}

bool CISOVolume::CISODirectoryHierachy::BuildTables()
{
    CISODirectory* root = GetDirectory(0);
    CISODirectoryRecordTable* rootTable = NextRecordTable();
    if (!root || !rootTable)
        return false;
    const std::uint8_t rootId = 0;
    rootTable->SetIdentifier(&rootId, 1);
    SetRecordTable(root, rootTable);
    std::deque<CISODirectory*> pending{root};
    while (!pending.empty()) {
        CISODirectory* d = pending.front();
        pending.pop_front();
        CISODirectoryRecordTable* table = FindRecordTable(d);
        CISODirectoryRecordTable* parent = d == root ? table : FindRecordTable(d->GetParentDirectory());
        if (!table || !parent)
            return false;
        if (!table->Build(manager_.get(), filesystem_.get(), this, parent, d, factory_.get(), dateKind_,
                          std::uint16_t(GetDirectoryNumber(table)), pending))
            return false;
        Ref<IReadStream> data = Ref<IReadStream>::adopt(table->GetDataStream());
        std::int32_t block;
        if (!placeStructure(data.get(), block))
            return false;
        table->SetLocation(std::uint32_t(block));
    }

    if (!typeL_->BuildPathTable() || !typeM_->BuildPathTable())
        return false;
    CSectorSpaceAllocator* space = volume_->GetAllocator();
    for (CISOPathTable* t : {typeL_.get(), typeM_.get()}) {
        Ref<IReadStream> data = Ref<IReadStream>::adopt(t->GetDataStream());
        std::int32_t& block = t->IsTypeL() ? typeLBlock_ : typeMBlock_;
        block = -1;
        if (!space->Allocate(data.get(), block, CSectorSpaceAllocator::FileData)) {
            volume_->ReportError(kNotEnoughSpace, 1);
            return false;
        }
    }
    typeL_->FillPathTable();
    typeM_->FillPathTable();
    return true;
}

bool CISOVolume::CISODirectoryHierachy::PlaceVolumeDescriptor(std::int32_t block)
{
    Ref<IReadStream> stream = Ref<IReadStream>::adopt(manager_->CreateBufferReadStream(descriptor_, kIsoBlockSize, nullptr));
    if (stream && xa_)
        stream = Ref<IReadStream>::adopt(new CXAReadStream(stream.get(), kDescriptorXAFlags, 0));
    if (!stream || !volume_->GetAllocator()->AllocateAt(stream.get(), block, CSectorSpaceAllocator::Structures)) {
        volume_->ReportError(kNotEnoughSpace, 1);
        return false;
    }
    return true;
}

} // namespace orbx
