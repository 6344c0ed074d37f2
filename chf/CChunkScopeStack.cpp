/*
 * Keeps a stack of open chunk iterators, so nested chunks are written or read by entering and
 * leaving scopes. Each scope holds one reference to its iterator, which Pop gives back. Beginning,
 * entering and counting act on the innermost scope, so the stack must not be empty then.
 */
#include "chf/CChunkScopeStack.h"

#include <exception>

namespace chf {

CChunkScopeStack::CChunkScopeStack(CChunkIterator* root, IChunkSpaceListener* listener, std::uint32_t rootId)
{
    // push takes over a reference, so this one is added and the caller keeps its own.
    root->addRef();
    push(root, listener, rootId);
}

CChunkScopeStack::~CChunkScopeStack()
{
    // Innermost first, so a child is released before the chunk around it.
    while (!scopes_.empty())
        Pop();
}

void CChunkScopeStack::push(CChunkIterator* adopted, IChunkSpaceListener* listener, std::uint32_t id)
{
    ChunkScope scope;
    scope.iterator = adopted;
    scope.listener = listener;
    scope.id = id;
    scopes_.push_back(std::move(scope));
}

void CChunkScopeStack::BeginChunk(std::uint32_t id, IChunkSpaceListener* listener)
{
    CChunkIterator* child = Top()->appendChunk(id, 0, listener);
    push(child, listener, id);
}

bool CChunkScopeStack::EnterChunk(std::uint32_t id, IChunkSpaceListener* listener)
{
    CChunkIterator* top = Top();
    const std::int64_t position = top->getChunkPosition();
    const bool hadChunk = top->getId() != 0;
    if (top->next() && top->getId() == id) {
        push(top->openChunk(), listener, id);
        return true;
    }
    top->setPosition(position);
    // Reloads the chunk that was current. With a 20-byte chunk at 0, the header tried was at 32;
    // after a miss the cursor is on the chunk at 0 again, so the next attempt tests 32 once more.
    if (hadChunk)
        top->next();
    return false;
}

bool CChunkScopeStack::EnterNextChunk(IChunkSpaceListener* listener)
{
    CChunkIterator* top = Top();
    if (!top->next())
        return false;
    const std::uint32_t id = top->getId();
    push(top->openChunk(), listener, id);
    return true;
}

bool CChunkScopeStack::CountChild(std::uint32_t id, std::int32_t maximum)
{
    ChunkScope& scope = scopes_.back();
    if (scope.id != id)
        return false;
    const std::int32_t count = ++scope.counts[id];
    // The raised count is compared, so with a maximum of 2 a count of 3 throws; -1 sets no limit.
    if (maximum != -1 && count > maximum)
        throw std::exception();
    return true;
}

void CChunkScopeStack::Pop()
{
    if (scopes_.empty())
        return;
    if (CChunkIterator* it = scopes_.back().iterator)
        it->release();
    scopes_.pop_back();
}

void CChunkScopeStack::Push(const ChunkScope& scope)
{
    // The copied scope needs its own reference because Pop releases one for each entry.
    if (scope.iterator)
        scope.iterator->addRef();
    scopes_.push_back(scope);
}

} // namespace chf
