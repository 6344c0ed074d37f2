#include "stream/CReadStreamLocatorMap_Impl.h"

#include "core/CString_Impl.h"
#include "core/CodePage.h"
#include "core/ErrorBoundary.h"
#include "core/IString.h"
#include "stream/CReadStreamLocator_Impl.h"

#include <cstring>
#include <vector>

namespace orbx {

namespace {

constexpr char kSeparators[] = "\\/#?";

// The first part runs to the first separator; every later one starts with the separator
// that ended the part before it.
std::vector<std::string> splitUri(const char* uri)
{
    std::vector<std::string> parts;
    std::size_t n = std::strcspn(uri, kSeparators);
    parts.emplace_back(uri, n);
    const char* p = uri + n;
    while (*p) {
        std::size_t m = 1 + std::strcspn(p + 1, kSeparators);
        parts.emplace_back(p, m);
        p += m;
    }
    return parts;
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
        std::vector<std::string> parts = splitUri(uri ? uri->GetA() : "");
        std::lock_guard<std::mutex> hold(*lock_);
        CLocNode* node = root_;
        bool walked = false;
        for (const std::string& part : parts) {
            CLocNode* next = node->child(part);
            // The walk holds the node it stands on, except the root, which the map holds.
            if (walked)
                node->dropWalkReference();
            node = next;
            walked = true;
        }
        return node;
    });
}

CReadStreamLocatorMap_Impl::CLocNode::CLocNode(std::shared_ptr<std::mutex> lock, CLocNode* parent, std::string part)
    : lock_(std::move(lock)), parent_(parent), part_(std::move(part))
{
}

CReadStreamLocatorMap_Impl::CLocNode* CReadStreamLocatorMap_Impl::CLocNode::child(const std::string& part)
{
    auto it = children_.find(part);
    if (it != children_.end()) {
        ++it->second->count_;
        return it->second;
    }
    auto* node = new CLocNode(lock_, this, part);
    ++count_;  // the child's reference on this node
    children_.emplace(node->part_, node);
    return node;
}

std::int32_t CReadStreamLocatorMap_Impl::CLocNode::AddRef()
{
    std::lock_guard<std::mutex> hold(*lock_);
    return ++count_;
}

std::int32_t CReadStreamLocatorMap_Impl::CLocNode::Release()
{
    CLocNode* parent = nullptr;
    {
        std::lock_guard<std::mutex> hold(*lock_);
        if (--count_ > 0)
            return count_;
        if (parent_)
            parent_->children_.erase(part_);
        parent = parent_;
    }
    delete this;
    if (parent)
        parent->Release();
    return 0;
}

bool CReadStreamLocatorMap_Impl::CLocNode::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::Main || interfaceNumber == iid::ReadStreamLocator) {
        *out = static_cast<IReadStreamLocator*>(this);
        AddRef();
        return true;
    }
    *out = nullptr;
    return false;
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

IString* CReadStreamLocatorMap_Impl::CLocNode::GetFullName()
{
    return guarded<IString*>(nullptr, [&] { return utf8String(fullNameText(this)); });
}

} // namespace orbx
