#pragma once
// The chunks open while a project file is read or written, innermost on top; each scope may
// carry one referenced object (the folder whose children a reader is filling, the
// enumerator of the subfolders a writer still has to write). Reads and writes go to the
// top payload; scopes are left in the reverse order of entering.
#include "chf/CChunkIterator.h"
#include "orbx/IInterface.h"

#include <cstdint>
#include <vector>

namespace orbx {

class CProjectChunkStack {
public:
    // The root scope over root, which gets a reference of the stack's own.
    CProjectChunkStack(chf::CChunkIterator* root, IInterface* attached, std::uint32_t id);
    // Leaves the scopes still open and drops what their releases throw: only Pop reports a
    // chunk whose size cannot be written back.
    ~CProjectChunkStack();
    CProjectChunkStack(const CProjectChunkStack&) = delete;
    CProjectChunkStack& operator=(const CProjectChunkStack&) = delete;

    // Appends a chunk of id at the end of the top container and opens it.
    void BeginChunk(std::uint32_t id, IInterface* attached = nullptr);
    // Opens the top container's next chunk when it has id; otherwise the container stays
    // exactly where it was, its current chunk included. Nothing is ever skipped.
    bool EnterChunk(std::uint32_t id, IInterface* attached = nullptr);
    // EnterChunk that throws when the next chunk is another one.
    void RequireChunk(std::uint32_t id);
    // Leaves the top scope; it is gone also when the release of its chunk throws.
    void Pop();

    chf::CChunkIterator* Top() const { return scopes_.back().iterator; }
    IInterface* TopAttached() const { return scopes_.back().attached; }
    std::uint32_t TopId() const { return scopes_.back().id; }
    std::size_t Depth() const { return scopes_.size(); }

private:
    struct Scope {
        chf::CChunkIterator* iterator;
        IInterface* attached;
        std::uint32_t id;
    };
    void push(chf::CChunkIterator* adopted, IInterface* attached, std::uint32_t id);

    std::vector<Scope> scopes_;
};

} // namespace orbx
