#pragma once
// What the data-tree tests share: the library's manager for the whole run (also the project
// family's manager), strings, files in a temporary folder as file URLs, a stand-in for the
// owning project, and listeners that write what they hear into one log.
// <windows.h> first, so that the orbx headers keep their method names (CreateFile).
#include <windows.h>

#include "ListenerLog.h"

#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "project/CDataComponent_Impl.h"
#include "project/CElToritoComponent.h"
#include "orbx/IDataComponentFile.h"
#include "orbx/IDataComponentFolder.h"
#include "orbx/IDataComponentLink.h"
#include "orbx/IDataComponentListener.h"
#include "orbx/IElToritoComponentListener.h"
#include "orbx/IProjectParams.h"
#include "orbx/IProjectParamsListener.h"

#include <cstdint>
#include <string>
#include <vector>

namespace projecttest {

orbx::IManager* manager();
orbx::Ref<orbx::IString> str(const char* text);
orbx::Ref<orbx::IString> wstr(const std::wstring& text);
// The text of a returned string, its reference adopted; "<null>" for null.
std::string take(orbx::IString* s);
// The text of a string that is not handed over; "<null>" for null.
std::string text(orbx::IString* s);
template <class T> orbx::Ref<T> adopt(T* p) { return orbx::Ref<T>::adopt(p); }

// A folder of its own under the temporary folder, removed with its files.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Writes size bytes and returns the file's URL.
    orbx::Ref<orbx::IString> fileUrl(const std::wstring& name, std::size_t size) const;

private:
    std::wstring path_;
};

// The owning project as the components see it: a counted object whose count shows whether a
// component referenced it.
class FakeProject final : public orbx::IInterface {
public:
    std::int32_t AddRef() override { return ++count; }
    std::int32_t Release() override { return --count; }
    bool QueryInterface(std::int32_t, void** out) override
    {
        *out = this;
        AddRef();
        return true;
    }
    std::int32_t count = 1;
};

// A new data component over the shared manager.
orbx::Ref<orbx::CDataComponent_Impl> newDataComponent(bool nameOrdered = true, orbx::IInterface* project = nullptr);
// Children of a folder with converted name = upper-cased name, source "null:".
orbx::Ref<orbx::IDataComponentFolder> addFolder(orbx::IDataComponentFolder* in, const char* name);
orbx::Ref<orbx::IDataComponentFile> addFile(orbx::IDataComponentFolder* in, const char* name, std::int64_t size = 1);
orbx::Ref<orbx::IDataComponentLink> addLink(orbx::IDataComponentFolder* in, const char* name);
// The names of the children that EnumChildren(mask) walks, in order.
std::vector<std::string> childNames(orbx::IDataComponentFolder* folder, std::int32_t mask = 0);
// The name of a returned node, its reference adopted; "<null>" for null.
std::string nameOf(orbx::IDataComponentNode* node);

class DataListener final : public CountedListener<orbx::IDataComponentListener> {
public:
    using CountedListener::CountedListener;

    bool attachAnswer = true;
    bool addFileAnswer = true;
    // When set, called inside OnFilesystemRemoved.
    void (*onFilesystemRemoved)(DataListener* self, orbx::IDataComponent* component) = nullptr;
    // Per OnFilesystemRemoved, the names that the component listed during the call.
    std::vector<std::string> filesystemsSeen;

    bool OnAttached(orbx::IInterface* source) override
    {
        CountedListener::OnAttached(source);
        return attachAnswer;
    }
    void OnFolderAdded(orbx::IDataComponent*, orbx::IDataComponentFolder* f) override { note("folder+ " + name(f)); }
    bool CanAddFile(orbx::IDataComponent*, orbx::IDataComponentFile* f) override;
    void OnFileAdded(orbx::IDataComponent*, orbx::IDataComponentFile* f) override { note("file+ " + name(f)); }
    void OnLinkAdded(orbx::IDataComponent*, orbx::IDataComponentLink* l) override { note("link+ " + name(l)); }
    void OnNodeRemoved(orbx::IDataComponent*, orbx::IDataComponentFolder* parent, orbx::IDataComponentNode* node) override;
    void OnTimeChanging(orbx::IDataComponent*, orbx::IDataComponentNode* node, std::int32_t index,
                        orbx::FileTimeValue value) override;
    void OnRenamed(orbx::IDataComponent*, orbx::IDataComponentNode* node, orbx::IString* oldName,
                   orbx::IString* oldConverted) override;
    void OnAttachedObjectChanging(orbx::IDataComponent*, orbx::IDataComponentFile* f, orbx::IInterface* o) override;
    void OnLabelChanging(orbx::IDataComponent* c, orbx::IString* label) override;
    void OnSizeChanging(orbx::IDataComponent*, orbx::IDataComponentNode* node, std::int64_t size) override;
    void OnSourceChanged(orbx::IDataComponent*, orbx::IDataComponentNode* node, std::uint32_t flags,
                         orbx::IString* oldUrl, std::int64_t oldSize) override;
    void OnFilesystemAdded(orbx::IDataComponent*, orbx::IString* n) override { note("fs+ " + text(n)); }
    void OnFilesystemRemoved(orbx::IDataComponent* c, orbx::IString* n) override;

private:
    static std::string name(orbx::IDataComponentNode* node);
};

class ElToritoListener final : public CountedListener<orbx::IElToritoComponentListener> {
public:
    using CountedListener::CountedListener;
    void OnBootImageSourceChanging(orbx::IElToritoComponent* c, orbx::IString* url) override;
    void OnBootOptionsChanging(orbx::IElToritoComponent* c, orbx::IString* options) override;
    void OnBootImageSourceChanged(orbx::IElToritoComponent* c) override;
    void OnBootOptionsChanged(orbx::IElToritoComponent* c) override;
};

class ParamsListener final : public CountedListener<orbx::IProjectParamsListener> {
public:
    using CountedListener::CountedListener;
    // Each notes the value that the getter still answers and the new one.
    void OnImageModeChanging(orbx::IProjectParams* p, std::int32_t mode) override;
    void OnDiscIdChanging(orbx::IProjectParams* p, orbx::IString* v) override;
    void OnDiscTypeNameChanging(orbx::IProjectParams* p, orbx::IString* v) override;
    void OnDiscCategoryNameChanging(orbx::IProjectParams* p, orbx::IString* v) override;
};

} // namespace projecttest
