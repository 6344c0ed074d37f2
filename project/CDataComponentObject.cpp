/*
 * Reads a tree node once, through snapshot, and from then on answers from the stored copy without
 * touching the node. Clone copies the stored values, so both objects share the same strings by
 * reference. A string getter adds a reference that its caller must release.
 */
#include "project/CDataComponentObject.h"

#include "core/ErrorBoundary.h"
#include "orbx/IDataComponentNode.h"

#include <algorithm>
#include <iterator>

namespace orbx {

namespace {

IString* handOut(const Ref<IString>& text)
{
    // A null text stays null and is returned without a reference.
    if (text)
        text->AddRef();
    return text.get();
}

} // namespace

CDataComponentObject* CDataComponentObject::snapshot(IDataComponentNode* node)
{
    auto* object = new CDataComponentObject;
    object->name_ = Ref<IString>::adopt(node->GetName());
    object->uri_ = Ref<IString>::adopt(node->GetSource());
    for (std::int32_t i = 0; i < 3; ++i)
        node->GetTime(&object->times_[i], i);
    object->size_ = node->GetSize();
    // Any kind but Folder becomes File, so a snapshot never keeps Kind::None and IsEnd answers
    // false.
    object->kind_ = node->GetKind() == static_cast<std::int32_t>(NodeKind::Folder) ? Kind::Folder : Kind::File;
    return object;
}

IString* CDataComponentObject::GetName()
{
    return handOut(name_);
}

// An index other than 1 or 2, such as 7 or -1, reads entry 0.
FileTimeValue* CDataComponentObject::GetTime(FileTimeValue* result, std::int32_t which)
{
    *result = times_[which == 1 ? 1 : which == 2 ? 2 : 0];
    return result;
}

IString* CDataComponentObject::GetURI()
{
    return handOut(uri_);
}

IFilesystemObject* CDataComponentObject::Clone()
{
    return guarded<IFilesystemObject*>(nullptr, [&]() -> IFilesystemObject* {
        auto* copy = new CDataComponentObject;
        copy->name_ = name_;
        copy->uri_ = uri_;
        copy->size_ = size_;
        copy->kind_ = kind_;
        std::copy(std::begin(times_), std::end(times_), copy->times_);
        return copy;
    });
}

} // namespace orbx
