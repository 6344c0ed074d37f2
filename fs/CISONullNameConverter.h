#pragma once
// A converter for hierarchies that are not written: every identifier is "DUMMY" and
// nothing is recorded or reserved.
#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/Ref.h"
#include "orbx/INameConverter.h"

namespace orbx {


class CISONullNameConverter final : public CInterface_Impl<INameConverter, iid::NameConverter> {
public:
    explicit CISONullNameConverter(IManager* manager) : manager_(manager) {}

    std::uint32_t GetConvertedLength(std::uint32_t key, IString* name, std::int32_t mode) override;  // slot 3
    bool ConvertName(std::uint32_t key, std::uint8_t* out, IString* name, std::int32_t mode) override;  // slot 4
    IString* ConvertToString(std::uint32_t key, IString* name, std::int32_t mode) override;  // slot 5
    void DeletingDestructor(std::uint32_t flags) override;                                    // slot 6
    IString* ConvertToStringWithoutVersion(std::uint32_t key, IString* name, std::int32_t mode) override;  // slot 7
    void ReserveName(IString*) override {}                                                     // slot 8

private:
    Ref<IManager> manager_;
};

} // namespace orbx
