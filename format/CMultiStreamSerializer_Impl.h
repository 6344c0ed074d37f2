#pragma once
// The registry of stream serializers. QueryInterface answers 0, 71, 108 and 109 with the same
// pointer. Unlike the URL registry it does not test the object of CanSave and Save.
#include "core/CInterface_Impl.h"
#include "format/CMultiSerializer_Base.h"
#include "orbx/IMultiStreamSerializer.h"

namespace orbx {

class CMultiStreamSerializer_Impl final
    : public CInterface_Impl<IMultiStreamSerializer, iid::MultiStreamSerializer>,
      private CMultiSerializer_Base<IStreamSerializer> {
public:
    CMultiStreamSerializer_Impl() = default;

    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2
    IEnum* GetSaveFormats(IInterface* object) override;                      // slot 3
    IEnum* GetLoadFormats(std::int32_t interfaceNumber) override;            // slot 4
    IFileFormat* FindFormat(IString* formatId) override;                     // slot 5
    double CanLoad(IReadStream* source, IString* formatId) override;         // slot 6
    double CanSave(IInterface* object, IWriteStream* target) override;       // slot 7
    IInterface* Load(IReadStream* source, std::int32_t interfaceNumber, IString* formatId,
                     IStatusDevice* sd) override;                            // slot 8
    bool Save(IInterface* object, IWriteStream* target, IString* formatId) override;  // slot 9
    void AddSerializer(IStreamSerializer* serializer) override;              // slot 10
    void RemoveSerializer(IStreamSerializer* serializer) override;           // slot 11
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 12

private:
    ~CMultiStreamSerializer_Impl() override = default;
};

} // namespace orbx
