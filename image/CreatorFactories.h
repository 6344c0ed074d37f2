#pragma once
// Makers of the creator registry and of the creator factories of this folder, for the
// project exports. Each answers a new object with one reference, or null without memory.
namespace orbx {

class IDiscImageCreatorFactory;
class IMultiDiscImageCreatorFactory;

IMultiDiscImageCreatorFactory* CreateMultiDiscImageCreatorFactory();
IDiscImageCreatorFactory* CreateCopyDiscImageCreatorFactory();
IDiscImageCreatorFactory* CreateLoadingDiscImageCreatorFactory();
IDiscImageCreatorFactory* CreateDumpDiscImageCreatorFactory();
IDiscImageCreatorFactory* CreateEraseDiscImageCreatorFactory();

} // namespace orbx
