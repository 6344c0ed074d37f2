#include "tavu/localize.h"

#include "tavu/CGlobalObjFactory.h"
#include "tavu/IStringLocalizer.h"

namespace tavu {

P<IStringLocalizer>& getStringLocalizer()
{
    static const char key = 0;
    return CGlobalObjFactory::access<IStringLocalizer>(&key, createStringLocalizer);
}

String localize(const String& key, const String& defaultText)
{
    // A copy keeps the localizer alive for the lookup whatever happens to the registry's.
    P<IStringLocalizer> localizer = getStringLocalizer();
    return localizer->localize(key, defaultText);
}

} // namespace tavu
