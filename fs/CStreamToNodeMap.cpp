/*
 * Keeps a list of distinct files under each stream key; Add rejects null before it creates the
 * list, and Remove erases lists it empties, so no key is left without files.
 */
#include "fs/CStreamToNodeMap.h"

#include <algorithm>

namespace orbx {

void CStreamToNodeMap::Add(const void* stream, CISOFile* file)
{
    if (!file)
        return;
    Files& files = entries_[stream];
    for (const Ref<CISOFile>& f : files)
        if (f.get() == file)
            return;
    files.push_back(Ref<CISOFile>(file));
}

void CStreamToNodeMap::Remove(CISOFile* file)
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        Files& files = it->second;
        files.erase(std::remove_if(files.begin(), files.end(), [&](const Ref<CISOFile>& f) { return f.get() == file; }),
                    files.end());
        // erase gives the next valid iterator; advancing an erased one would be undefined.
        it = files.empty() ? entries_.erase(it) : std::next(it);
    }
}

const CStreamToNodeMap::Files* CStreamToNodeMap::Find(const void* stream) const
{
    auto it = entries_.find(stream);
    return it == entries_.end() ? nullptr : &it->second;
}

} // namespace orbx
