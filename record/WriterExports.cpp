#include "orbx/WriterExports.h"

#include "orbx/Ref.h"
#include "orbx/IURLSerializer.h"
#include "orbx/ProjectExports.h"
#include "core/ProjectManager.h"
#include "record/CDiscWriter_Impl.h"

#include <new>

using namespace orbx;

extern "C" bool ORBX_Project_CreateSessionedDiscImageWriter(std::int32_t iid, void** out)
{
    if (!out)
        return false;
    Ref<IURLSerializer> registry;
    if (!ProjectManager() || !ORBX_Project_GetGlobalMultiURLSerializer(iid::URLSerializer, registry.out()))
        return false;
    auto* made = new (std::nothrow) CDiscWriter_Impl;
    if (!made)
        return false;
    Ref<CDiscWriter_Impl> writer = Ref<CDiscWriter_Impl>::adopt(made);
    return writer->QueryInterface(iid, out);
}
