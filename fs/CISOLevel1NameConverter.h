#pragma once
// ISO 9660 Level 1 identifiers (8.3 names of d-characters, ";1" on files), and the 8-bit
// machinery that Level 2 and Romeo reuse with other limits and rules. Names are taken in
// their narrow form (the ANSI code page).
#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/Ref.h"
#include "orbx/INameConverter.h"
#include "fs/NamePipeline.h"

#include <map>
#include <set>
#include <unordered_set>
#include <string>

namespace orbx {


class CISOLevel1NameConverter : public CInterface_Impl<INameConverter, iid::NameConverter>,
                                protected names::Pipeline<char>::Rules {
public:
    explicit CISOLevel1NameConverter(IManager* manager);

    std::uint32_t GetConvertedLength(std::uint32_t key, IString* name, std::int32_t mode) override;  // slot 3
    bool ConvertName(std::uint32_t key, std::uint8_t* out, IString* name, std::int32_t mode) override;  // slot 4
    IString* ConvertToString(std::uint32_t key, IString* name, std::int32_t mode) override;  // slot 5
    void DeletingDestructor(std::uint32_t flags) override;                                    // slot 6
    IString* ConvertToStringWithoutVersion(std::uint32_t key, IString* name, std::int32_t mode) override;  // slot 7
    void ReserveName(IString* name) override;                                                  // slot 8

    const names::Limits& limits() const { return limits_; }

protected:
    CISOLevel1NameConverter(IManager* manager, const names::Limits& limits);

    // Level 1: base cut to 8, the extension to 4 with its dot (".jpeg" and ".mpeg" become
    // ".jpg" and ".mpg" rather than ".jpe" and ".mpe").
    std::string buildFileName(const std::string& name) override;
    // d-characters only.
    char mapCharacter(char c, std::size_t position, std::size_t last) override;

    IManager* manager() const { return manager_.get(); }
    IString* makeString(const std::string& identifier, std::size_t length) const;

    const names::Limits limits_;

private:
    // The recorded identifier for the key, converting and recording it when the key is new;
    // null when the name cannot be converted.
    const std::string* identifierFor(std::uint32_t key, IString* name, std::int32_t mode);

    Ref<IManager> manager_;
    std::map<std::uint32_t, std::string> converted_;
    std::unordered_set<std::string> used_;
    names::Pipeline<char>::ResumePoints resume_;
};

} // namespace orbx
