#pragma once
// Joliet identifiers: up to 64 UTF-16 units, case kept, ";1" on files, written UCS-2
// big-endian. The restricted form also refuses '<', '>', '|' and '"'. Names are taken in
// their wide form; recorded identifiers stay in host order.
#include "fs/CISORomeoNameConverter.h"

#include <map>
#include <set>
#include <unordered_set>
#include <string>

namespace orbx {

class CISOJolietNameConverter : public CISORomeoNameConverter {
public:
    CISOJolietNameConverter(IManager* manager, bool restricted);

    std::uint32_t GetConvertedLength(std::uint32_t key, IString* name, std::int32_t mode) override;  // slot 3
    bool ConvertName(std::uint32_t key, std::uint8_t* out, IString* name, std::int32_t mode) override;  // slot 4
    IString* ConvertToString(std::uint32_t key, IString* name, std::int32_t mode) override;  // slot 5
    void DeletingDestructor(std::uint32_t flags) override;                                    // slot 6
    IString* ConvertToStringWithoutVersion(std::uint32_t key, IString* name, std::int32_t mode) override;  // slot 7
    void ReserveName(IString* name) override;                                                  // slot 8

    bool restricted() const { return restricted_; }

protected:
    // keepsSupplementary: characters beyond the BMP stay as their surrogate pairs (UDF's
    // 16-bit names hold them); Joliet's UCS-2 cannot, and gets one '_' for each.
    CISOJolietNameConverter(IManager* manager, const names::Limits& limits, bool restricted, bool keepsSupplementary);

    // Base cut to the base limit; the extension (with its dot) to what the extension and
    // the whole limits leave; "." when there is none.
    virtual std::wstring buildFileNameW(const std::wstring& name);
    virtual wchar_t mapCharacterW(wchar_t c, std::size_t position, std::size_t last);

private:
    struct WideRules final : names::Pipeline<wchar_t>::Rules {
        explicit WideRules(CISOJolietNameConverter& owner) : owner_(owner) {}
        std::wstring buildFileName(const std::wstring& name) override { return owner_.buildFileNameW(name); }
        wchar_t mapCharacter(wchar_t c, std::size_t position, std::size_t last) override
        {
            return owner_.mapCharacterW(c, position, last);
        }
        CISOJolietNameConverter& owner_;
    };

    const std::wstring* identifierFor(std::uint32_t key, IString* name, std::int32_t mode);
    std::wstring sourceOf(const wchar_t* name) const;
    IString* makeWideString(const std::wstring& identifier, std::size_t length) const;

    const bool restricted_;
    const bool keepsSupplementary_;
    std::map<std::uint32_t, std::wstring> converted_;
    std::unordered_set<std::wstring> used_;
    names::Pipeline<wchar_t>::ResumePoints resume_;
};

} // namespace orbx
