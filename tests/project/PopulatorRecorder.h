#pragma once
// A populator callback that writes every call into a log, answers ShouldReplace as told and
// cancels at a chosen question.
#include "DataTestSupport.h"

#include "orbx/IFolderPopulatorCallback.h"
#include "orbx/IFilesystemObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace projecttest {

using orbx::IDataComponentFolder;
using orbx::IDataComponentNode;
using orbx::IFilesystemObject;
using orbx::Ref;

inline std::string nameOrNull(orbx::IInterface* object, bool isNode)
{
    if (!object)
        return "null";
    return isNode ? text(Ref<orbx::IString>::adopt(static_cast<IDataComponentNode*>(object)->GetName()).get())
                  : text(Ref<orbx::IString>::adopt(static_cast<IFilesystemObject*>(object)->GetName()).get());
}

// Writes every call into a log; answers ShouldReplace with replaceAnswer and cancels at the
// cancelAt-th IsCancelled (0: never).
class Recorder final : public orbx::IFolderPopulatorCallback {
public:
    std::int32_t AddRef() override { return 2; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t, void** out) override
    {
        *out = nullptr;
        return false;
    }
    void OnBegin() override { log.push_back("begin"); }
    void OnEnterFolder(IDataComponentFolder* folder) override
    {
        log.push_back("enter " + (folder ? take(folder->GetPath()) : std::string("null")));
    }
    void OnObjectDone(IDataComponentNode* node, IFilesystemObject* object, IFilesystemObject* existing,
                      std::uint32_t result) override
    {
        log.push_back("done " + nameOrNull(node, true) + " " + nameOrNull(object, false) + " " +
                      nameOrNull(existing, false) + " " + std::to_string(result));
        codes.push_back(result);
    }
    bool ShouldReplace(orbx::IInterface* subject, IFilesystemObject* existing) override
    {
        log.push_back("ask " + nameOrNull(subject, subjectsAreNodes) + " " + nameOrNull(existing, false));
        return replaceAnswer;
    }
    bool IsCancelled() override { return cancelAt && ++cancelAsked >= cancelAt; }
    void OnEnd() override { log.push_back("end"); }
    void DeletingDestructor(std::uint32_t) override {}

    Log log;
    std::vector<std::uint32_t> codes;
    bool replaceAnswer = true;
    // The checker asks about nodes, the populator about objects.
    bool subjectsAreNodes = false;
    int cancelAt = 0;
    int cancelAsked = 0;
};

} // namespace projecttest
