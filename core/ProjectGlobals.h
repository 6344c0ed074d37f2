#pragma once
// The project family's process-wide objects: the project factories, the factory registry,
// the creator registry and the serializer registries that ORBX_Project_SetManager makes.
namespace orbx {

class IManager;

// Releases and clears them in their order, then clears the stored manager; objects that
// others still hold live on. Answers true. The manager's tear-down calls it.
bool ReleaseProjectGlobals();

// Whether the globals were made for this manager.
bool ProjectGlobalsBelongTo(const IManager* manager);

} // namespace orbx
