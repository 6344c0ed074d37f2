/*
 * Watches the objects of an ISO 9660 tree and names the strictest level that fits them. Calls to
 * observe only ever tighten three findings, and filesystemName reads them, so ask it after the
 * last object.
 */
#include "image/CISONodeProcessor.h"

#include "orbx/IString.h"
#include "orbx/IISOFilesystemObject.h"
#include "orbx/IFilesystemObject.h"

#include <algorithm>
#include <cstring>

namespace orbx {

namespace {

bool isDCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_';
}

} // namespace

void CISONodeProcessor::observe(IFilesystemObject* object)
{
    CFilesystemCopyNodeProcessor::observe(object);
    auto iso = queryAs<IISOFilesystemObject>(object, iid::ISOFilesystemObject);
    if (!iso)
        return;
    auto name = Ref<IString>::adopt(object->GetName());
    if (name)
        longestName_ = std::max(longestName_, static_cast<std::int32_t>(std::strlen(name->GetA())));
    // A file without an identifier counts as unversioned and so leads to Romeo.
    auto identifier = Ref<IString>::adopt(iso->GetISOName());
    const bool isFolder = object->IsFolder();
    bool versioned = false;
    if (identifier) {
        for (const char* c = identifier->GetA(); *c; ++c) {
            if (*c == ';')
                versioned = true;
            else if (!isDCharacter(*c) && *c != '.')
                foreignCharSeen_ = true;
        }
    }
    // Folder identifiers never carry a version: they count only through their length and
    // characters.
    if (!isFolder && !versioned)
        unversionedSeen_ = true;
}

const char* CISONodeProcessor::filesystemName() const
{
    // Going by length alone, 12 characters, as in "README12.TXT", give Level 1, 13 to 32 give
    // Level 2, and 33 give Romeo.
    if (unversionedSeen_ || longestName_ > 32 || foreignCharSeen_)
        return "Romeo";
    return longestName_ > 12 ? "ISO9660-Level 2" : "ISO9660-Level 1";
}

} // namespace orbx
