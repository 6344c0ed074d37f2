/*
 * Creates the two serializer registries on the heap, where nothrow new turns a lack of memory into
 * null.
 */
#include "format/SerializerRegistries.h"

#include "format/CMultiStreamSerializer_Impl.h"
#include "format/CMultiURLSerializer_Impl.h"

#include <new>

namespace orbx {

IMultiURLSerializer* CreateMultiURLSerializer()
{
    return new (std::nothrow) CMultiURLSerializer_Impl;
}

IMultiStreamSerializer* CreateMultiStreamSerializer()
{
    return new (std::nothrow) CMultiStreamSerializer_Impl;
}

} // namespace orbx
