#pragma once
// The cursor over a directory of the Joliet hierarchy: identifiers are UCS-2 big-endian.
#include "fs/CFilesystemCursorBase.h"

namespace orbx {

class CFilesystemCursorJoliet final : public CFilesystemCursorBase {
public:
    explicit CFilesystemCursorJoliet(const Where& where) : CFilesystemCursorBase(where) {}

    // The decoded identifier without its ";" version.
    IString* GetName() override;
    bool MatchName(const std::uint8_t* identifier, std::uint8_t length) override;
    // The decoded identifier, version included.
    IString* GetISOName() override;

    static std::wstring Decode(const std::uint8_t* identifier, std::uint8_t length);

private:
    // The UTF-8 form, as the enumerator decodes Joliet paths.
    std::string UrlName() override;
    CFilesystemCursorBase* MakeChild(const Where& where) override;
    bool HasName(const std::uint8_t* identifier, std::uint8_t length) const override;
};

} // namespace orbx
