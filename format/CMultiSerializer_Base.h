#pragma once
// What both serializer registries share: the registered serializers (one reference each, in
// registration order, no pointer twice), the format lists and the choice of a serializer by
// score. S is the serializer interface, IURLSerializer or IStreamSerializer.
//
// The registries take no lock and report nothing: what the chosen serializer reports is all
// that happens.
#include "core/CEnumInterfaceCollHolder.h"
#include "orbx/IEnum.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/IFileFormat.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace orbx {

template <class S>
class CMultiSerializer_Base {
public:
    CMultiSerializer_Base() = default;
    CMultiSerializer_Base(const CMultiSerializer_Base&) = delete;
    CMultiSerializer_Base& operator=(const CMultiSerializer_Base&) = delete;

protected:
    ~CMultiSerializer_Base()
    {
        for (S* s : serializers_)
            s->Release();
    }

    void addSerializer(S* serializer)
    {
        if (!serializer || std::find(serializers_.begin(), serializers_.end(), serializer) != serializers_.end())
            return;
        serializers_.reserve(serializers_.size() + 1);
        serializer->AddRef();
        serializers_.push_back(serializer);
    }

    void removeSerializer(S* serializer)
    {
        auto it = std::find(serializers_.begin(), serializers_.end(), serializer);
        if (it == serializers_.end())
            return;
        S* found = *it;
        serializers_.erase(it);
        found->Release();
    }

    // Every format that ask(serializer) lists, once per id (the earliest serializer's format
    // stays), ascending by id, in a new enumerator that owns them; null when it cannot be
    // allocated.
    template <class Ask> IEnum* collectFormats(Ask ask)
    {
        std::vector<Entry> set;
        try {
            for (S* s : serializers_) {
                Ref<IEnum> formats = Ref<IEnum>::adopt(ask(s));
                if (formats)
                    insertAll(set, formats.get());
            }
            std::vector<IFileFormat*> answer;
            answer.reserve(set.size());
            for (Entry& e : set)
                answer.push_back(e.format.detach());
            auto* holder = new (std::nothrow) CEnumInterfaceCollHolder<std::vector<IFileFormat*>>(std::move(answer));
            if (!holder)
                for (IFileFormat* f : answer)
                    f->Release();
            return holder;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

    // The first serializer's answer, replaced by each later answer for as long as the kept
    // format lists at least one extension.
    template <class Find> IFileFormat* findFormat(Find find)
    {
        Ref<IFileFormat> kept;
        for (S* s : serializers_) {
            Ref<IFileFormat> found = Ref<IFileFormat>::adopt(find(s));
            if (!found)
                continue;
            if (!kept || listsExtensions(kept.get()))
                kept = std::move(found);
        }
        return kept.detach();
    }

    // The serializer with the strictly highest score above 0.0 (ties keep the earlier one),
    // referenced, or null; best receives its score, 0.0 when none was chosen.
    template <class Score> Ref<S> choose(Score score, double& best)
    {
        best = 0.0;
        S* chosen = nullptr;
        for (S* s : serializers_) {
            const double value = score(s);
            if (value > best) {
                best = value;
                chosen = s;
            }
        }
        return Ref<S>(chosen);
    }

private:
    struct Entry {
        std::string key;  // the folded id
        Ref<IFileFormat> format;
    };

    // The order of format lists: ids compared byte by byte after folding ASCII capitals to
    // small letters, as the C runtime's case-insensitive comparison does in its default
    // locale. Keys are folded once; std::string compares them as unsigned bytes.
    static bool Less(const Entry& entry, const std::string& key) { return entry.key < key; }

    static std::string foldedId(std::string text)
    {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    }

    static std::string keyOf(IFileFormat* format)
    {
        Ref<IString> id = Ref<IString>::adopt(format->GetId());
        const char* text = id ? id->GetA() : nullptr;
        return foldedId(text ? text : "");
    }

    static void insertAll(std::vector<Entry>& set, IEnum* formats)
    {
        while (formats->HasMore()) {
            Ref<IFileFormat> format = Ref<IFileFormat>::adopt(static_cast<IFileFormat*>(formats->Next(iid::FileFormat)));
            if (!format)
                continue;
            std::string key = keyOf(format.get());
            auto at = std::lower_bound(set.begin(), set.end(), key, &Less);
            if (at != set.end() && at->key == key)
                continue;
            set.insert(at, Entry{std::move(key), std::move(format)});
        }
    }

    static bool listsExtensions(IFileFormat* format)
    {
        Ref<IEnum> extensions = Ref<IEnum>::adopt(format->GetExtensions());
        return extensions && extensions->GetCount() > 0;
    }

    std::vector<S*> serializers_;
};

} // namespace orbx
