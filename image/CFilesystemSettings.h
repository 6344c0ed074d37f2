#pragma once
// The two settings objects that name a data disc's file-system variants: the ISO 9660
// naming level and the UDF revision. Plain counts, no lock; nothing is reported.
#include "core/CInterface_Impl.h"
#include "orbx/IISO9660Settings.h"
#include "orbx/IUDFSettings.h"

namespace orbx {

class CISO9660Settings final : public CInterface_Impl<IISO9660Settings, iid::ISO9660Settings> {
public:
    explicit CISO9660Settings(std::uint32_t level = 0) : level_(level) {}

    IString* GetName() override;                                             // slot 3
    bool SetName(IString* name) override;                                    // slot 4
    IISO9660Settings* Clone() override;                                      // slot 5
    bool SetLevel(std::uint32_t level) override;                             // slot 6
    std::uint32_t GetLevel() override { return level_; }                     // slot 7
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 8

private:
    ~CISO9660Settings() override = default;

    std::uint32_t level_;
};

class CUDFSettings final : public CInterface_Impl<IUDFSettings, iid::UDFSettings> {
public:
    explicit CUDFSettings(std::int32_t revision = 0x102) : revision_(revision) {}

    IString* GetName() override;                                             // slot 3
    bool SetName(IString* name) override;                                    // slot 4
    IUDFSettings* Clone() override;                                          // slot 5
    bool SetRevision(std::int32_t revision) override;                        // slot 6
    std::int32_t GetRevision() override { return revision_; }                // slot 7
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 8

private:
    ~CUDFSettings() override = default;

    std::int32_t revision_;
};

} // namespace orbx
