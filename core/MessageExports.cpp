// Exported properties and message XML.
#include "core/CProperties_Impl.h"
#include "core/ErrorBoundary.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "core/MessageXml.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"

#include <new>

using namespace orbx;

extern "C" {

IProperties* ORBX_CreateProperties()
{
    return new (std::nothrow) CProperties_Impl;
}

IString* ORBX_GetXMLFromMessageID(std::int32_t messageId, IProperties* parameters)
{
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    if (!manager)
        return nullptr;
    return guarded<IString*>(nullptr, [&]() -> IString* {
        std::string xml = messageToXml(*manager, messageId, parameters);
        return manager->CreateStringUTF8(xml.c_str(), static_cast<std::int32_t>(xml.size()));
    });
}

} // extern "C"
