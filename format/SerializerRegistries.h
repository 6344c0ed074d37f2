#pragma once
// Makers of the two empty serializer registries, for the project family's singletons. Each
// answers the registry's face with one reference, or null without memory.
namespace orbx {

class IMultiStreamSerializer;
class IMultiURLSerializer;

IMultiURLSerializer* CreateMultiURLSerializer();
IMultiStreamSerializer* CreateMultiStreamSerializer();

} // namespace orbx
