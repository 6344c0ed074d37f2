#pragma once
// The chunks open while a chunk file is written or read, innermost on top: reads and writes
// go to the top scope's payload. Every BeginChunk, EnterChunk and EnterNextChunk that
// succeeds is matched by a Pop.
#include "chf/CChunkIterator.h"
#include "chf/IChunkSpaceListener.h"

#include <cstdint>
#include <deque>
#include <map>

namespace chf {

struct ChunkScope {
    CChunkIterator* iterator = nullptr;     // one reference, the scope's
    IChunkSpaceListener* listener = nullptr;  // the caller's, only carried along
    std::uint32_t id = 0;
    std::map<std::uint32_t, std::int32_t> counts;
};

class CChunkScopeStack {
public:
    // The root scope over root (normally the chunk file itself); a reference is taken.
    CChunkScopeStack(CChunkIterator* root, IChunkSpaceListener* listener, std::uint32_t rootId);
    ~CChunkScopeStack();
    CChunkScopeStack(const CChunkScopeStack&) = delete;
    CChunkScopeStack& operator=(const CChunkScopeStack&) = delete;

    // Appends a chunk of id at the end of the top payload and opens it.
    void BeginChunk(std::uint32_t id, IChunkSpaceListener* listener);
    // Opens the next chunk when it has id; otherwise the top iterator stays where it was.
    bool EnterChunk(std::uint32_t id, IChunkSpaceListener* listener);
    // Opens the next chunk whatever its id; false at the end.
    bool EnterNextChunk(IChunkSpaceListener* listener);
    // False when the top scope is not of id; else counts one more child of id and throws
    // std::exception past maximum (-1: no limit).
    bool CountChild(std::uint32_t id, std::int32_t maximum);
    void Pop();
    // A copy of scope on top, its iterator referenced again.
    void Push(const ChunkScope& scope);

    CChunkIterator* Top() const { return scopes_.back().iterator; }
    std::uint32_t TopId() const { return scopes_.back().id; }
    std::size_t Depth() const { return scopes_.size(); }

private:
    void push(CChunkIterator* adopted, IChunkSpaceListener* listener, std::uint32_t id);

    std::deque<ChunkScope> scopes_;
};

} // namespace chf
