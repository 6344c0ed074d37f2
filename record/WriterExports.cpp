#include "orbx/WriterExports.h"

#include "core/ErrorBoundary.h"
#include "orbx/Ref.h"
#include "orbx/IURLSerializer.h"
#include "orbx/ProjectExports.h"
#include "core/ProjectManager.h"
#include "record/CDiscWriter_Impl.h"

using namespace orbx;

extern "C" bool ORBX_Project_CreateSessionedDiscImageWriter(std::int32_t iid, void** out)
{
    if (!out)
        return false;
    Ref<IURLSerializer> registry;
    if (!ProjectManager() || !ORBX_Project_GetGlobalMultiURLSerializer(iid::URLSerializer, registry.out()))
        return false;
    // The writer's construction allocates more than the object (its filter provider, the
    // name of its image file): a shortage there must stay inside too.
    Ref<CDiscWriter_Impl> writer = guarded<Ref<CDiscWriter_Impl>>({}, [] {
        return Ref<CDiscWriter_Impl>::adopt(new CDiscWriter_Impl);
    });
    return writer && writer->QueryInterface(iid, out);
}
