#pragma once
// Splits URIs into parts (a part starts at each of '\', '/', '#' and '?') and keeps one node
// per distinct prefix, so that equal URIs give the same node while somebody holds it. A
// node holds its parent, a parent does not hold its children: a node lives while somebody
// holds it or a node below it, and the map holds only the root. One lock, shared by the map
// and every node, makes the process-wide map safe to use from several threads.
#include "core/CInterface_Impl.h"
#include "core/CThreadSafeInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IReadStreamLocatorMap.h"
#include "orbx/IReadStreamLocator.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace orbx {

class CReadStreamLocatorMap_Impl final
    : public CInterface_Impl<IReadStreamLocatorMap, iid::ReadStreamLocatorMap> {
public:
    // owner (the manager) gets a reference.
    explicit CReadStreamLocatorMap_Impl(IInterface* owner);

    std::uint32_t GetFlags() override;
    void SetFlags(std::uint32_t flags) override;
    IReadStreamLocator* GetLocator(IString* uri) override;

    class CLocNode final : public CThreadSafeInterface_Impl<IReadStreamLocator, iid::ReadStreamLocator> {
    public:
        CLocNode(std::shared_ptr<std::mutex> lock, CLocNode* parent, std::string part);

        IReadStreamLocator* GetParent() override;
        IString* GetName() override;
        IString* GetFullName() override;

        // The child with that part, with a reference added; made when missing, or when the
        // one there is on its way out. Under the lock.
        CLocNode* child(std::string_view part);

    private:
        // Takes the node out of its parent's children, unless a newer node has its place
        // already, and releases the parent.
        ~CLocNode() override;

        std::shared_ptr<std::mutex> lock_;
        CLocNode* parent_;  // one reference held
        std::string part_;
        std::map<std::string, CLocNode*, std::less<>> children_;  // no references held
    };

private:
    ~CReadStreamLocatorMap_Impl() override;

    Ref<IInterface> owner_;
    std::uint32_t flags_ = 1;
    std::shared_ptr<std::mutex> lock_;
    CLocNode* root_;
};

} // namespace orbx
