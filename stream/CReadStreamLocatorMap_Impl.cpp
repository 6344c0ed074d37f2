#include "stream/CReadStreamLocatorMap_Impl.h"

#include "core/CString_Impl.h"
#include "core/CodePage.h"
#include "core/ErrorBoundary.h"
#include "orbx/IString.h"

#include <cstring>

namespace orbx {

namespace {

// The characters that end a part; a loop of our own, since the C library's strcspn (Wine's
// in particular) goes through its set for every character, and a build asks this of every
// file's URI.
std::size_t partLength(const char* p)
{
    const char* q = p;
    while (*q && *q != '\\' && *q != '/' && *q != '#' && *q != '?')
        ++q;
    return std::size_t(q - p);
}

// The first part runs to the first separator; every later one starts with the separator
// that ended the part before it. Each part is a view of the URI, so that a walk over nodes
// that exist already makes nothing.
template <class Visit>
void forEachPart(const char* uri, Visit&& visit)
{
    std::size_t n = partLength(uri);
    visit(std::string_view(uri, n));
    for (const char* p = uri + n; *p; p += n) {
        n = 1 + partLength(p + 1);
        visit(std::string_view(p, n));
    }
}

IString* utf8String(const std::string& text)
{
    return CString_Impl::fromNarrow(text.c_str(), static_cast<std::uint32_t>(CodePage::Utf8),
                                    static_cast<std::uint32_t>(text.size()));
}

} // namespace

CReadStreamLocatorMap_Impl::CReadStreamLocatorMap_Impl(IInterface* owner)
    : owner_(owner), lock_(std::make_shared<std::mutex>()), root_(new CLocNode(lock_, nullptr, std::string()))
{
}

CReadStreamLocatorMap_Impl::~CReadStreamLocatorMap_Impl()
{
    root_->Release();
}

std::uint32_t CReadStreamLocatorMap_Impl::GetFlags() { return flags_; }
void CReadStreamLocatorMap_Impl::SetFlags(std::uint32_t flags) { flags_ = flags | 1u; }

IReadStreamLocator* CReadStreamLocatorMap_Impl::GetLocator(IString* uri)
{
    return guarded<IReadStreamLocator*>(nullptr, [&]() -> IReadStreamLocator* {
        const char* text = uri && uri->GetA() ? uri->GetA() : "";
        std::lock_guard<std::mutex> hold(*lock_);
        CLocNode* node = root_;
        bool walked = false;
        forEachPart(text, [&](std::string_view part) {
            CLocNode* next = node->child(part);
            // The walk holds the node it stands on, except the root, which the map holds;
            // the child holds it now, so this release never ends it.
            if (walked)
                node->Release();
            node = next;
            walked = true;
        });
        return node;
    });
}

CReadStreamLocatorMap_Impl::CLocNode::CLocNode(std::shared_ptr<std::mutex> lock, CLocNode* parent, std::string part)
    : lock_(std::move(lock)), parent_(parent), part_(std::move(part))
{
}

CReadStreamLocatorMap_Impl::CLocNode::~CLocNode()
{
    if (!parent_)
        return;
    {
        std::lock_guard<std::mutex> hold(*lock_);
        auto it = parent_->children_.find(part_);
        if (it != parent_->children_.end() && it->second == this)
            parent_->children_.erase(it);
    }
    parent_->Release();
}

CReadStreamLocatorMap_Impl::CLocNode* CReadStreamLocatorMap_Impl::CLocNode::child(std::string_view part)
{
    auto it = children_.find(part);
    if (it != children_.end() && it->second->addRefUnlessEnding())
        return it->second;
    // The place first, so that nothing is left to undo once the node exists: the node's
    // destructor takes the lock, which is held here.
    if (it == children_.end())
        it = children_.emplace(std::string(part), nullptr).first;
    CLocNode* node = nullptr;
    try {
        node = new CLocNode(lock_, this, std::string(part));
    } catch (...) {
        if (!it->second)
            children_.erase(it);
        throw;
    }
    it->second = node;
    AddRef();  // the child's reference on this node
    return node;
}

IReadStreamLocator* CReadStreamLocatorMap_Impl::CLocNode::GetParent()
{
    if (parent_)
        parent_->AddRef();
    return parent_;
}

IString* CReadStreamLocatorMap_Impl::CLocNode::GetName()
{
    return guarded<IString*>(nullptr, [&] { return utf8String(part_); });
}

// Every node of the chain is the map's own, with parts that never change: the full name is
// joined straight from them, in one piece, instead of through a text object per part (an
// image asks this of every file it holds, several times).
IString* CReadStreamLocatorMap_Impl::CLocNode::GetFullName()
{
    return guarded<IString*>(nullptr, [&] {
        std::size_t length = 0;
        for (const CLocNode* node = this; node; node = node->parent_)
            length += node->part_.size();
        std::string full(length, '\0');
        for (const CLocNode* node = this; node; node = node->parent_) {
            length -= node->part_.size();
            full.replace(length, node->part_.size(), node->part_);
        }
        return utf8String(full);
    });
}

} // namespace orbx
