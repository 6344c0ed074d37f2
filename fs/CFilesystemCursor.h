#pragma once
// The cursor over a directory of the primary ISO 9660 hierarchy. Identifiers are bytes in
// the ANSI code page; they are matched widened, so that names with bytes from 0x80 on are
// found like any other.
#include "fs/CFilesystemCursorBase.h"

namespace orbx {

class CFilesystemCursor final : public CFilesystemCursorBase {
public:
    explicit CFilesystemCursor(const Where& where) : CFilesystemCursorBase(where) {}

    // The identifier without its ";" version; a trailing "." stays ("COPYING.").
    IString* GetName() override;
    bool MatchName(const std::uint8_t* identifier, std::uint8_t length) override;
    // The identifier as recorded, version included.
    IString* GetISOName() override;

private:
    std::string UrlName() override;
    CFilesystemCursorBase* MakeChild(const Where& where) override;
    bool HasName(const std::uint8_t* identifier, std::uint8_t length) const override;
};

} // namespace orbx
