/*
 * Lets a group of registered stream serializers act as one. Format queries go to all of them and
 * their answers are merged or narrowed to one, while Load and Save score them all and pass the
 * call to the best. The base class holds the list and does the choosing, and the methods here
 * supply the question to ask.
 */
#include "format/CMultiStreamSerializer_Impl.h"

namespace orbx {

bool CMultiStreamSerializer_Impl::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    switch (interfaceNumber) {
    case iid::Main:
    case iid::Serializer:
    case iid::MultiStreamSerializer:
    case iid::StreamSerializer:
        *out = static_cast<IMultiStreamSerializer*>(this);
        // The pointer handed out carries a reference that the caller has to release.
        AddRef();
        return true;
    default:
        *out = nullptr;
        return false;
    }
}

IEnum* CMultiStreamSerializer_Impl::GetSaveFormats(IInterface* object)
{
    return collectFormats([object](IStreamSerializer* s) { return s->GetSaveFormats(object); });
}

IEnum* CMultiStreamSerializer_Impl::GetLoadFormats(std::int32_t interfaceNumber)
{
    return collectFormats([interfaceNumber](IStreamSerializer* s) { return s->GetLoadFormats(interfaceNumber); });
}

IFileFormat* CMultiStreamSerializer_Impl::FindFormat(IString* formatId)
{
    // All serializers are asked, even after a hit, because a later answer can replace an earlier
    // one.
    return findFormat([formatId](IStreamSerializer* s) { return s->FindFormat(formatId); });
}

double CMultiStreamSerializer_Impl::CanLoad(IReadStream* source, IString* formatId)
{
    double best;
    // Only the score matters here; the returned reference is dropped at once.
    choose([=](IStreamSerializer* s) { return s->CanLoad(source, formatId); }, best);
    return best;
}

double CMultiStreamSerializer_Impl::CanSave(IInterface* object, IWriteStream* target)
{
    double best;
    choose([=](IStreamSerializer* s) { return s->CanSave(object, target); }, best);
    return best;
}

IInterface* CMultiStreamSerializer_Impl::Load(IReadStream* source, std::int32_t interfaceNumber,
                                              IString* formatId, IStatusDevice* sd)
{
    // Scores are taken afresh on each call, so an earlier CanLoad is not needed. Scores of 0.4,
    // 0.9 and 0.9 pick the second serializer, and if its Load returns null no other is tried.
    double best;
    Ref<IStreamSerializer> chosen =
        choose([=](IStreamSerializer* s) { return s->CanLoad(source, formatId); }, best);
    return chosen ? chosen->Load(source, interfaceNumber, formatId, sd) : nullptr;
}

bool CMultiStreamSerializer_Impl::Save(IInterface* object, IWriteStream* target, IString* formatId)
{
    double best;
    // The format id plays no part in this choice and reaches only the chosen serializer.
    Ref<IStreamSerializer> chosen = choose([=](IStreamSerializer* s) { return s->CanSave(object, target); }, best);
    return chosen && chosen->Save(object, target, formatId);
}

void CMultiStreamSerializer_Impl::AddSerializer(IStreamSerializer* serializer)
{
    addSerializer(serializer);
}

void CMultiStreamSerializer_Impl::RemoveSerializer(IStreamSerializer* serializer)
{
    removeSerializer(serializer);
}

void CMultiStreamSerializer_Impl::DeletingDestructor(std::uint32_t flags)
{
    // Without the Free flag the object is destroyed in place and its memory stays with the caller.
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CMultiStreamSerializer_Impl();
}

} // namespace orbx
