/*
 * Adds an attached object to the common node behaviour and reports its replacement to the
 * component's listeners.
 */
#include "project/CDataFile.h"

#include "project/CDataComponent_Impl.h"

namespace orbx {

CDataFile::CDataFile(DataComponentLink* link, IString* name, IString* convertedName, IString* sourceUrl,
                     std::int64_t size, IInterface* attachedObject)
    : TDataNode(link, name, convertedName, sourceUrl, size), attached_(attachedObject)
{
}

CDataFile::~CDataFile() = default;

void CDataFile::SetAttachedObject(IInterface* object)
{
    // Listeners hear first, while GetAttachedObject still returns the old object. Once the
    // component has ended, the object is replaced silently.
    if (CDataComponent_Impl* c = component())
        c->NotifyAttachedObjectChanging(this, object);
    attached_ = Ref<IInterface>(object);
}

IInterface* CDataFile::GetAttachedObject()
{
    if (attached_)
        attached_->AddRef();
    return attached_.get();
}

} // namespace orbx
