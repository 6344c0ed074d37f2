#pragma once
// The registry of URL serializers. QueryInterface answers 0, 71, 72 and 110 with the same
// pointer.
#include "core/CInterface_Impl.h"
#include "format/CMultiSerializer_Base.h"
#include "orbx/IMultiURLSerializer.h"

namespace orbx {

class CMultiURLSerializer_Impl final : public CInterface_Impl<IMultiURLSerializer, iid::MultiURLSerializer>,
                                       private CMultiSerializer_Base<IURLSerializer> {
public:
    CMultiURLSerializer_Impl() = default;

    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2
    IEnum* GetSaveFormats(IInterface* object) override;                      // slot 3
    IEnum* GetLoadFormats(std::int32_t interfaceNumber) override;            // slot 4
    IFileFormat* FindFormat(IString* formatId) override;                     // slot 5
    double CanLoad(IString* url, IString* formatId) override;                // slot 6
    // 0.0 for a null object, without asking any serializer.
    double CanSave(IInterface* object, IString* url, IString* formatId) override;  // slot 7
    IInterface* Load(IString* url, std::int32_t interfaceNumber, IString* formatId,
                     IStatusDevice* sd) override;                            // slot 8
    // False for a null object, without asking any serializer.
    bool Save(IInterface* object, IString* url, IString* formatId, IStatusDevice* sd) override;  // slot 9
    void AddSerializer(IURLSerializer* serializer) override;                 // slot 10
    void RemoveSerializer(IURLSerializer* serializer) override;              // slot 11
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 12

private:
    ~CMultiURLSerializer_Impl() override = default;
};

} // namespace orbx
