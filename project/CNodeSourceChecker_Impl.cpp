#include "project/CNodeSourceChecker_Impl.h"

#include "core/ErrorBoundary.h"
#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/IDataComponentFolder.h"
#include "orbx/IFilesystemObjectCreator.h"
#include "orbx/IFolderPopulatorCallback.h"
#include "orbx/IFilesystemObject.h"

#include <vector>

namespace orbx {

namespace {

bool isFolder(IDataComponentNode* node)
{
    return node->GetKind() == static_cast<std::int32_t>(NodeKind::Folder);
}

} // namespace

CNodeSourceChecker_Impl::CNodeSourceChecker_Impl(IManager* manager)
    : enumerator_(queryAs<IFilesystemEnumerator>(manager, iid::FilesystemEnumerator))
{
}

std::uint32_t CNodeSourceChecker_Impl::CheckSource(IDataComponentNode* node, IFolderPopulatorCallback* callback,
                                                   std::uint32_t flags)
{
    Ref<IFilesystemObject> source;
    if (enumerator_) {
        auto url = Ref<IString>::adopt(node->GetSource());
        if (url)
            source = Ref<IFilesystemObject>::adopt(enumerator_->GetObject(url.get()));
    }
    Ref<IFilesystemObject> snapshot;
    if (auto creator = queryAs<IFilesystemObjectCreator>(node, iid::FilesystemObjectCreator))
        snapshot = Ref<IFilesystemObject>::adopt(creator->CreateObject());

    std::uint32_t result = 0;
    Ref<IDataComponentNode> reported(node);
    if (!source || source->IsEnd()) {
        result = SourceMissing;
        bool remove = (flags & CheckRemoveMissing) != 0;
        if (callback) {
            remove = callback->ShouldReplace(node, snapshot.get());
            snapshot.reset();
        }
        if (remove) {
            if (auto parent = Ref<IDataComponentFolder>::adopt(node->GetParent())) {
                parent->RemoveChild(node);
                result |= SourceRemoved;
                reported.reset();
            }
        }
    } else {
        FileTimeValue modified{};
        source->GetTime(&modified, 0);
        FileTimeValue own{};
        node->GetTime(&own, 0);
        // The local offsets may differ between the machine that filled the project and this
        // one; the moment is what counts.
        if (static_cast<std::int64_t>(source->GetSize()) == node->GetSize() && modified.utc == own.utc) {
            result = SourceUnchanged;
        } else {
            result = SourceChanged;
            if (flags & CheckUpdateChanged) {
                for (std::int32_t i = 0; i < 3; ++i) {
                    FileTimeValue t{};
                    source->GetTime(&t, i);
                    node->SetTime(t, i);
                }
                node->SetSize(static_cast<std::int64_t>(source->GetSize()));
                result |= SourceUpdated;
            }
        }
    }
    if (callback)
        callback->OnObjectDone(reported.get(), source.get(), snapshot.get(), result);
    return result;
}

std::uint32_t CNodeSourceChecker_Impl::CheckNode(IDataComponentNode* node, IFolderPopulatorCallback* callback,
                                                 std::uint32_t flags)
{
    if (callback)
        callback->OnBegin();
    std::uint32_t result = SourceUnchanged;
    if (node && !isFolder(node)) {
        result = guarded<std::uint32_t>(SourceUnchanged, [&] {
            if (callback) {
                auto parent = Ref<IDataComponentFolder>::adopt(node->GetParent());
                callback->OnEnterFolder(parent.get());
            }
            return CheckSource(node, callback, flags);
        });
    }
    if (callback)
        callback->OnEnd();
    return result;
}

void CNodeSourceChecker_Impl::CheckFolder(IDataComponentFolder* folder, IFolderPopulatorCallback* callback,
                                          std::uint32_t flags)
{
    if (callback)
        callback->OnBegin();
    guardedVoid([&] {
        std::vector<Ref<IDataComponentFolder>> stack;
        if (folder)
            stack.emplace_back(folder);
        while (!stack.empty()) {
            Ref<IDataComponentFolder> current = std::move(stack.back());
            stack.pop_back();
            if (callback)
                callback->OnEnterFolder(current.get());
            auto children = Ref<IEnum>::adopt(current->EnumChildren(7));
            if (!children)
                continue;
            while (children->HasMore()) {
                if (callback && callback->IsCancelled())
                    return;
                auto child = Ref<IDataComponentNode>::adopt(
                    static_cast<IDataComponentNode*>(children->Next(iid::DataComponentNode)));
                if (!child)
                    continue;
                if (isFolder(child.get())) {
                    if (auto sub = queryAs<IDataComponentFolder>(child.get(), iid::DataComponentFolder))
                        stack.push_back(std::move(sub));
                } else {
                    CheckSource(child.get(), callback, flags);
                }
            }
        }
    });
    if (callback)
        callback->OnEnd();
}

void CNodeSourceChecker_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CNodeSourceChecker_Impl();
}

} // namespace orbx
