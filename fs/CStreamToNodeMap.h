#pragma once
// Which volume files take their sector and size from a weak read stream: a file whose
// source locator is "weakreadstream:<pointer>" is an empty placeholder until the disc image
// has placed that stream. The map holds one reference on each file; the stream pointer is a
// key only and is never followed. Copies share the files, not the lists.
#include "orbx/Ref.h"
#include "fs/CISOFile.h"

#include <map>
#include <vector>

namespace orbx {

class CStreamToNodeMap {
public:
    using Files = std::vector<Ref<CISOFile>>;
    using Entries = std::map<const void*, Files>;

    // A file may be registered under one stream only once; a second Add is ignored.
    void Add(const void* stream, CISOFile* file);
    // Takes the file out of every list; a list left empty goes with it.
    void Remove(CISOFile* file);
    void Clear() { entries_.clear(); }
    bool IsEmpty() const { return entries_.empty(); }
    // The files of the stream, null when none is registered.
    const Files* Find(const void* stream) const;
    const Entries& GetEntries() const { return entries_; }

private:
    Entries entries_;
};

} // namespace orbx
