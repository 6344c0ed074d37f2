#pragma once
// Makers of the project factories and of the factory registry, for the project exports and
// for other folders. Each answers a new object with one reference, or null when it cannot
// be made.
namespace orbx {

class IFactory;
class IManager;
class IMultiFactory;

IFactory* CreateDataDiscProjectFactory(IManager* manager);
// Its CreateWithFlags (slot 7) takes the host's flags.
IFactory* CreateDataDiscExProjectFactory(IManager* manager);
IFactory* CreateAudioDiscProjectFactory(IManager* manager);
IFactory* CreateDiscImageProjectFactory(IManager* manager);
IFactory* CreateSimpleVideoDiscProjectFactory(IManager* manager);
IFactory* CreateCopyDiscProjectFactory(IManager* manager);
IFactory* CreateDumpDiscImageProjectFactory(IManager* manager);
IFactory* CreateEraseProjectFactory(IManager* manager);
IMultiFactory* CreateMultiFactory();
// Adds factory to a registry that CreateMultiFactory made; false when memory ran out for the
// entry, so that the one who fills the registry can tell a registry that lacks a kind.
bool RegisterFactory(IMultiFactory* registry, IFactory* factory);

} // namespace orbx
