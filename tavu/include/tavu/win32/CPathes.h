#pragma once
#include "tavu/CObject.h"
#include "tavu/IPathes.h"

#include <cstdint>

namespace tavu::win32 {

class CPathes : public CObject, public virtual IPathes {
public:
    // From this length on a path needs the "\\?\" form. Below the system's own limit, so that
    // a caller may still append a short name.
    static constexpr std::int32_t LongPathThreshold = 240;
    // The working buffers of the environment-string conversions, in UTF-16 units.
    static constexpr std::uint32_t EnvironmentBufferSize = 32000;

    String toWindowsPath(const IURI& uri, bool textForOtherSchemes) override;
    P<IURI> toURI(const String& path) override;
    bool isRelative(const String& path) override;
    String getSeparator() override;
    bool exists(const IURI& uri) override;
    bool isValidFileName(const String& name, String& found) override;
    // Both URIs of the same scheme, neither relative. For a folder URI, the item's decoded
    // path without dot segments lies in the folder's on whole segments; otherwise the two
    // paths are the same. Letter case is ignored.
    bool isInside(const IURI& item, const IURI& folder) override;
    // CError "error expanding environmental string" when Windows fails.
    String expandEnvironmentStrings(const String& text) override;
    // CError "error unexpanding environmental string" when Windows fails.
    String unexpandEnvironmentStrings(const String& path) override;
};

} // namespace tavu::win32
