/*
 * Lets a group of registered URL serializers act as one, with the same flow as the stream
 * registry: each method wraps its arguments in a question, and the base class puts it to the list
 * and combines the answers. Loading and saving first score the serializers, then hand the call to
 * the winner alone.
 */
#include "format/CMultiURLSerializer_Impl.h"

namespace orbx {

bool CMultiURLSerializer_Impl::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    switch (interfaceNumber) {
    case iid::Main:
    case iid::Serializer:
    case iid::MultiURLSerializer:
    case iid::URLSerializer:
        *out = static_cast<IMultiURLSerializer*>(this);
        // Counted before the pointer is returned, so the caller owns one reference.
        AddRef();
        return true;
    default:
        *out = nullptr;
        return false;
    }
}

IEnum* CMultiURLSerializer_Impl::GetSaveFormats(IInterface* object)
{
    return collectFormats([object](IURLSerializer* s) { return s->GetSaveFormats(object); });
}

IEnum* CMultiURLSerializer_Impl::GetLoadFormats(std::int32_t interfaceNumber)
{
    return collectFormats([interfaceNumber](IURLSerializer* s) { return s->GetLoadFormats(interfaceNumber); });
}

IFileFormat* CMultiURLSerializer_Impl::FindFormat(IString* formatId)
{
    return findFormat([formatId](IURLSerializer* s) { return s->FindFormat(formatId); });
}

double CMultiURLSerializer_Impl::CanLoad(IString* url, IString* formatId)
{
    double best;
    choose([=](IURLSerializer* s) { return s->CanLoad(url, formatId); }, best);
    return best;
}

double CMultiURLSerializer_Impl::CanSave(IInterface* object, IString* url, IString* formatId)
{
    // A null object scores 0.0 without any serializer being asked, which matches Save refusing it.
    if (!object)
        return 0.0;
    double best;
    choose([=](IURLSerializer* s) { return s->CanSave(object, url, formatId); }, best);
    return best;
}

IInterface* CMultiURLSerializer_Impl::Load(IString* url, std::int32_t interfaceNumber, IString* formatId,
                                           IStatusDevice* sd)
{
    double best;
    // The Ref holds the chosen serializer for the whole Load, so it stays alive even if it is
    // removed from the registry meanwhile. When no score is above 0.0 it is null, and so is the
    // result.
    Ref<IURLSerializer> chosen = choose([=](IURLSerializer* s) { return s->CanLoad(url, formatId); }, best);
    return chosen ? chosen->Load(url, interfaceNumber, formatId, sd) : nullptr;
}

bool CMultiURLSerializer_Impl::Save(IInterface* object, IString* url, IString* formatId, IStatusDevice* sd)
{
    if (!object)
        return false;
    double best;
    // Here the format id does take part in the scoring, so the same object and URL can go to
    // different serializers for different ids. A false from the chosen one is final.
    Ref<IURLSerializer> chosen =
        choose([=](IURLSerializer* s) { return s->CanSave(object, url, formatId); }, best);
    return chosen && chosen->Save(object, url, formatId, sd);
}

void CMultiURLSerializer_Impl::AddSerializer(IURLSerializer* serializer)
{
    addSerializer(serializer);
}

void CMultiURLSerializer_Impl::RemoveSerializer(IURLSerializer* serializer)
{
    removeSerializer(serializer);
}

void CMultiURLSerializer_Impl::DeletingDestructor(std::uint32_t flags)
{
    // The Free flag decides whether the memory is released along with the object or only the
    // destructor runs.
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CMultiURLSerializer_Impl();
}

} // namespace orbx
