#pragma once
// The project family's exports: undecorated, C calling convention. Those with (iid, out)
// make the object (or take the singleton), query iid into out, release what they made and
// answer the query's result. They set no last error, except -120 when memory runs out.
//
// ORBX_Project_SetManager comes first. The exports marked "Needs ORBX_Project_SetManager"
// below answer false (or null) before it has been given the library's manager, and again
// after the manager's tear-down: out is left as it was and the last error is left alone (it
// says nothing of the missing call).
#include <cstdint>

namespace orbx {
class IDataComponentNameConverter;
class IManager;
class IMultiFactory;
}

extern "C" {

// False for a null manager, and false with -120 as the last error when memory runs out (the
// family is then left without singletons). The singletons of an earlier call are released
// first.
bool ORBX_Project_SetManager(orbx::IManager* manager);

// A project of each kind from the family's factory. Needs ORBX_Project_SetManager: without
// it each answers false, leaves out as it was and leaves the last error alone.
bool ORBX_Project_CreateDataProject(std::int32_t iid, void** out);
// flags bit 0: parameters fixed; bit 1: the data component keeps insertion order.
bool ORBX_Project_CreateDataExProject(std::int32_t iid, void** out, std::int32_t flags);
bool ORBX_Project_CreateAudioProject(std::int32_t iid, void** out);
bool ORBX_Project_CreateCopyProject(std::int32_t iid, void** out);
bool ORBX_Project_CreateDiscImageProject(std::int32_t iid, void** out);
bool ORBX_Project_CreateDumpDiscImageProject(std::int32_t iid, void** out);
bool ORBX_Project_CreateSimpleVideoProject(std::int32_t iid, void** out);
bool ORBX_Project_CreateEraseProject(std::int32_t iid, void** out);

// A new factory of each kind for the stored manager. Needs ORBX_Project_SetManager: without
// it each answers false, leaves out as it was and leaves the last error alone.
bool ORBX_Project_CreateDataProjectFactory(std::int32_t iid, void** out);
bool ORBX_Project_CreateDataExProjectFactory(std::int32_t iid, void** out);
bool ORBX_Project_CreateAudioProjectFactory(std::int32_t iid, void** out);
bool ORBX_Project_CreateCopyProjectFactory(std::int32_t iid, void** out);
bool ORBX_Project_CreateDiscImageProjectFactory(std::int32_t iid, void** out);
bool ORBX_Project_CreateDumpDiscImageProjectFactory(std::int32_t iid, void** out);
bool ORBX_Project_CreateSimpleVideoProjectFactory(std::int32_t iid, void** out);
bool ORBX_Project_CreateEraseProjectFactory(std::int32_t iid, void** out);

// Needs no manager.
bool ORBX_Project_CreateOptions(std::int32_t iid, void** out);
// Needs ORBX_Project_SetManager: without it false, out as it was, the last error left alone.
bool ORBX_Project_CreateBuildOptionsFilter(std::int32_t iid, void** out);
// Needs no manager.
bool ORBX_Project_CreateOptionsFilterChain(std::int32_t iid, void** out);
// A refused query leaves out as it was. Needs ORBX_Project_SetManager: without it false, out
// as it was, the last error left alone.
bool ORBX_Project_CreateOptionsFilterProviderAndListener(std::int32_t iid, void** out);

// A folder populator over the converter (may be null), queried for iid (0 or 96). Needs
// ORBX_Project_SetManager: without it false, out as it was, the last error left alone.
bool ORBX_Project_CreateFolderPopulator(orbx::IDataComponentNameConverter* converter, std::int32_t iid, void** out);

// A node-source checker over the stored manager's enumerator, queried for iid (0 or 118).
// Needs ORBX_Project_SetManager: without it false, out as it was, the last error left alone.
bool ORBX_Project_CreateNodeSourceChecker(std::int32_t iid, void** out);

// The family's registries of creator factories and of serializers. Need
// ORBX_Project_SetManager: without it each answers false, leaves out as it was and leaves the
// last error alone.
bool ORBX_Project_GetGlobalDiscImageCreatorFactory(std::int32_t iid, void** out);
bool ORBX_Project_GetGlobalMultiURLSerializer(std::int32_t iid, void** out);
bool ORBX_Project_GetGlobalMultiStreamSerializer(std::int32_t iid, void** out);
// The factory registry with one reference added. Needs ORBX_Project_SetManager: without it
// null, the last error left alone.
orbx::IMultiFactory* ORBX_Project_GetMultiFactory();

} // extern "C"
