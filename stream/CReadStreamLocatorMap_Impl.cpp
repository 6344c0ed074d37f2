#include "stream/CReadStreamLocatorMap_Impl.h"

#include "core/CString_Impl.h"
#include "core/CodePage.h"
#include "core/ErrorBoundary.h"
#include "orbx/IString.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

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

IString* utf8String(std::string_view text)
{
    return CString_Impl::fromNarrow(text.data(), static_cast<std::uint32_t>(CodePage::Utf8),
                                    static_cast<std::uint32_t>(text.size()));
}

} // namespace

CReadStreamLocatorMap_Impl::CReadStreamLocatorMap_Impl(IInterface* owner)
    : owner_(owner), root_(CLocNode::makeRoot())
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
        std::lock_guard<std::mutex> hold(root_->lock());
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

void* CReadStreamLocatorMap_Impl::CLocNode::operator new(std::size_t size, std::size_t partLength)
{
    if (void* block = std::malloc(size + partLength))
        return block;
    throw std::bad_alloc();
}

void CReadStreamLocatorMap_Impl::CLocNode::operator delete(void* block)
{
    std::free(block);
}

CReadStreamLocatorMap_Impl::CLocNode* CReadStreamLocatorMap_Impl::CLocNode::makeRoot()
{
    auto lock = std::make_unique<std::mutex>();
    auto children = std::make_unique<Children>(lock.get());
    CLocNode* root = new (0) CLocNode(nullptr, std::string_view());
    root->children_ = std::move(children);
    lock.release();
    return root;
}

CReadStreamLocatorMap_Impl::CLocNode::CLocNode(CLocNode* parent, std::string_view part) noexcept
    : parent_(parent), length_(static_cast<std::uint32_t>(part.size()))
{
    if (!part.empty())
        std::memcpy(reinterpret_cast<char*>(this + 1), part.data(), part.size());
}

CReadStreamLocatorMap_Impl::CLocNode::~CLocNode()
{
    if (!parent_) {
        delete children_->lock;
        return;
    }
    {
        Children& siblings = *parent_->children_;
        std::lock_guard<std::mutex> hold(*siblings.lock);
        for (CLocNode** at = &siblings.bucketOf(part()); *at; at = &(*at)->nextSibling_) {
            if (*at == this) {
                *at = nextSibling_;
                --siblings.count;
                break;
            }
        }
    }
    parent_->Release();
}

CReadStreamLocatorMap_Impl::CLocNode*& CReadStreamLocatorMap_Impl::CLocNode::Children::bucketOf(std::string_view part)
{
    // FNV-1a: parts of one folder differ mostly in a few bytes near their end.
    std::uint32_t hash = 2166136261u;
    for (char c : part)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return buckets[hash & (buckets.size() - 1)];
}

void CReadStreamLocatorMap_Impl::CLocNode::Children::makeRoomForOneMore()
{
    if (count < buckets.size())
        return;
    std::vector<CLocNode*> previous(buckets.empty() ? 8 : 2 * buckets.size(), nullptr);
    previous.swap(buckets);
    for (CLocNode* chain : previous) {
        while (chain) {
            CLocNode* next = chain->nextSibling_;
            CLocNode*& bucket = bucketOf(chain->part());
            chain->nextSibling_ = bucket;
            bucket = chain;
            chain = next;
        }
    }
}

CReadStreamLocatorMap_Impl::CLocNode* CReadStreamLocatorMap_Impl::CLocNode::child(std::string_view part)
{
    if (!children_)
        children_ = std::make_unique<Children>(parent_->children_->lock);
    Children& children = *children_;
    if (!children.buckets.empty())
        for (CLocNode* n = children.bucketOf(part); n; n = n->nextSibling_)
            if (n->part() == part && n->addRefUnlessEnding())
                return n;
    children.makeRoomForOneMore();
    CLocNode* node = new (part.size()) CLocNode(this, part);
    CLocNode*& bucket = children.bucketOf(part);
    node->nextSibling_ = bucket;
    bucket = node;
    ++children.count;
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
    return guarded<IString*>(nullptr, [&] { return utf8String(part()); });
}

// Every node of the chain is the map's own, with parts that never change: the full name is
// joined straight from them, in one piece, instead of through a text object per part (an
// image asks this of every file it holds, several times).
IString* CReadStreamLocatorMap_Impl::CLocNode::GetFullName()
{
    return guarded<IString*>(nullptr, [&] {
        std::size_t length = 0;
        for (const CLocNode* node = this; node; node = node->parent_)
            length += node->length_;
        std::string full(length, '\0');
        for (const CLocNode* node = this; node; node = node->parent_) {
            length -= node->length_;
            std::memcpy(full.data() + length, node->text(), node->length_);
        }
        return utf8String(full);
    });
}

} // namespace orbx
