#pragma once
// The volume files whose contents a weak read stream delivers, by stream: a file made for a
// "weakreadstream:" source is an empty placeholder until the disc image has read its stream
// and placed it; then every file listed under the stream takes the stream's sector and
// size. Keys are the streams' IWeakReadStream pointer values, never dereferenced here.
// Copyable: the image works on its own copy of the builder's map. No lock.
#include "core/Ref.h"
#include "fs/CISOFile.h"

#include <algorithm>
#include <map>
#include <vector>

namespace orbx {

class StreamToNodeMap {
public:
    using Files = std::vector<Ref<CISOFile>>;

    // Takes a reference on the file.
    void Add(const void* stream, CISOFile* file) { map_[stream].emplace_back(file); }
    // Out of every list; lists left empty go.
    void Remove(CISOFile* file)
    {
        for (auto i = map_.begin(); i != map_.end();) {
            Files& files = i->second;
            files.erase(std::remove_if(files.begin(), files.end(), [&](const Ref<CISOFile>& f) { return f.get() == file; }),
                        files.end());
            i = files.empty() ? map_.erase(i) : std::next(i);
        }
    }
    // Null when no file waits for the stream.
    const Files* Find(const void* stream) const
    {
        auto i = map_.find(stream);
        return i == map_.end() ? nullptr : &i->second;
    }
    void Clear() { map_.clear(); }
    bool Empty() const { return map_.empty(); }

private:
    std::map<const void*, Files> map_;
};

} // namespace orbx
