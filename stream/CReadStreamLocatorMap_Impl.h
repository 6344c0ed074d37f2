#pragma once
// Splits URIs into parts (a part starts at each of '\', '/', '#' and '?') and keeps one node
// per distinct prefix, so that equal URIs give the same node while somebody holds it. A
// node holds its parent, a parent does not hold its children: a node lives while somebody
// holds it or a node below it, and the map holds only the root. One lock, shared by the map
// and every node, makes the process-wide map safe to use from several threads; the root owns
// it, since no node outlives its parents.
#include "core/CInterface_Impl.h"
#include "core/CThreadSafeInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IReadStreamLocatorMap.h"
#include "orbx/IReadStreamLocator.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace orbx {

class CReadStreamLocatorMap_Impl final
    : public CInterface_Impl<IReadStreamLocatorMap, iid::ReadStreamLocatorMap> {
public:
    // owner (the manager) gets a reference.
    explicit CReadStreamLocatorMap_Impl(IInterface* owner);

    std::uint32_t GetFlags() override;
    void SetFlags(std::uint32_t flags) override;
    IReadStreamLocator* GetLocator(IString* uri) override;

    // A map holds a node for every file a project names, most of them leaves: a node is one
    // block with its part's text behind it, and it is chained into its parent's table of
    // children, which is made with the first child.
    class CLocNode final : public CThreadSafeInterface_Impl<IReadStreamLocator, iid::ReadStreamLocator> {
    public:
        // The root, which owns the lock. Throws std::bad_alloc.
        static CLocNode* makeRoot();

        IReadStreamLocator* GetParent() override;
        IString* GetName() override;
        IString* GetFullName() override;

        // Only of the root, and of nodes with children.
        std::mutex& lock() const { return *children_->lock; }
        std::string_view part() const { return {text(), length_}; }

        // The child with that part, with a reference added; made when missing, or when the
        // ones there are on their way out. Under the lock. Throws std::bad_alloc with nothing
        // changed.
        CLocNode* child(std::string_view part);

        // The node and partLength bytes behind it; throws std::bad_alloc.
        static void* operator new(std::size_t size, std::size_t partLength);
        static void operator delete(void* block);

    private:
        // Buckets of children chained by their next sibling, at most one child a bucket on
        // average; a child on its way out stays chained until its destructor unlinks it, so
        // that a newer node of the same part may stand before it.
        struct Children {
            std::mutex* lock;  // the map's, for the children that leave
            std::vector<CLocNode*> buckets;  // a power of two of them, or none; no references held
            std::size_t count = 0;

            explicit Children(std::mutex* mapLock) : lock(mapLock) {}

            CLocNode*& bucketOf(std::string_view part);
            // Throws std::bad_alloc with nothing changed.
            void makeRoomForOneMore();
        };

        CLocNode(CLocNode* parent, std::string_view part) noexcept;
        const char* text() const { return reinterpret_cast<const char*>(this + 1); }
        // Unlinks the node from its parent's children and releases the parent; the root
        // frees the lock.
        ~CLocNode() override;

        CLocNode* parent_;  // one reference held
        CLocNode* nextSibling_ = nullptr;
        std::unique_ptr<Children> children_;
        std::uint32_t length_;  // of the part's bytes, which follow the object
    };

private:
    ~CReadStreamLocatorMap_Impl() override;

    Ref<IInterface> owner_;
    std::uint32_t flags_ = 1;
    CLocNode* root_;
};

} // namespace orbx
