#pragma once
// The exports that make the directory population and search objects: undecorated, C calling
// convention; each object returned carries one reference for the caller and references the
// manager.
namespace orbx {
class IManager;
class IPopulateDirectory;
class ISearchDirectory;
}

extern "C" {

// Null when memory runs out.
orbx::IPopulateDirectory* ORBX_CreatePopulateDirectory(orbx::IManager* manager);
orbx::ISearchDirectory* ORBX_CreateSearchDirectory(orbx::IManager* manager);

} // extern "C"
