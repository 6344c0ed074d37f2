#include "format/CProjectChunkStack.h"

#include <stdexcept>

namespace orbx {

CProjectChunkStack::CProjectChunkStack(chf::CChunkIterator* root, IInterface* attached, std::uint32_t id)
{
    root->addRef();
    push(root, attached, id);
}

// Scopes still open here are left on the way out of a failure: the release that writes a
// chunk's size back then fails too, and the first failure is the one the caller reports.
CProjectChunkStack::~CProjectChunkStack()
{
    while (!scopes_.empty()) {
        try {
            Pop();
        } catch (...) {
        }
    }
}

void CProjectChunkStack::push(chf::CChunkIterator* adopted, IInterface* attached, std::uint32_t id)
{
    if (attached)
        attached->AddRef();
    try {
        scopes_.push_back({adopted, attached, id});
    } catch (...) {
        adopted->release();
        if (attached)
            attached->Release();
        throw;
    }
}

void CProjectChunkStack::BeginChunk(std::uint32_t id, IInterface* attached)
{
    push(Top()->appendChunk(id, 0), attached, id);
}

bool CProjectChunkStack::EnterChunk(std::uint32_t id, IInterface* attached)
{
    chf::CChunkIterator* top = Top();
    const bool hadChunk = top->getId() != 0;
    const std::int64_t position = top->getChunkPosition();
    const std::int64_t cursor = top->tell();
    if (top->next() && top->getId() == id) {
        push(top->openChunk(), attached, id);
        return true;
    }
    if (hadChunk) {
        top->setPosition(position);
        top->next();
    } else {
        top->setPosition(cursor);
    }
    return false;
}

void CProjectChunkStack::RequireChunk(std::uint32_t id)
{
    if (!EnterChunk(id))
        throw std::runtime_error("a required chunk is missing");
}

void CProjectChunkStack::Pop()
{
    Scope scope = scopes_.back();
    scopes_.pop_back();
    // The attached object first: the chunk's release may throw.
    if (scope.attached)
        scope.attached->Release();
    scope.iterator->release();
}

} // namespace orbx
