#include "host/OrbxLibrary.h"

#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"

namespace host {

namespace {

using CreateManagerFn = bool (*)(std::int32_t, void**);
using SetManagerFn = bool (*)(orbx::IManager*);
using CleanupFn = void (*)();
using LastErrorFn = std::int32_t (*)();
using LastErrorPropertiesFn = orbx::IProperties* (*)();
using DiscTypeNameFn = orbx::IString* (*)(std::int32_t);

} // namespace

std::string take(orbx::IString* s)
{
    if (!s)
        return {};
    const char* narrow = s->GetA();
    std::string out = narrow ? narrow : "";
    s->Release();
    return out;
}

OrbxLibrary::OrbxLibrary() = default;

OrbxLibrary::~OrbxLibrary()
{
    if (!module_)
        return;
    if (manager_) {
        manager_->SetFeedback(nullptr, nullptr);
        // The manager made an empty file in the temporary folder when it started, and leaves
        // it there for whoever uses it; nothing of the host's needs it past its end.
        manager_->DeleteTempFile();
        manager_->Release();
    }
    // The manager ends with everything it holds before the library goes.
    if (auto cleanup = exported<CleanupFn>("ORBX_Cleanup"))
        cleanup();
    FreeLibrary(module_);
}

bool OrbxLibrary::open()
{
    module_ = LoadLibraryW(L"orbx.dll");
    if (!module_) {
        error_ = "cannot load orbx.dll (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    auto createManager = exported<CreateManagerFn>("ORBX_CreateManager");
    auto setProjectManager = exported<SetManagerFn>("ORBX_Project_SetManager");
    void* made = nullptr;
    if (!createManager || !createManager(orbx::iid::Manager, &made) || !made) {
        error_ = "orbx.dll made no manager";
        return false;
    }
    manager_ = static_cast<orbx::IManager*>(made);
    // The project family (projects, creators, serializers) works only once it has the manager.
    if (!setProjectManager || !setProjectManager(manager_)) {
        error_ = "orbx.dll did not take its manager for the projects";
        return false;
    }
    return true;
}

orbx::Ref<orbx::IString> OrbxLibrary::text(const std::string& utf8) const
{
    return orbx::Ref<orbx::IString>::adopt(manager_->CreateStringUTF8(utf8.c_str(), -1));
}

orbx::Ref<orbx::IString> OrbxLibrary::text(const std::wstring& wide) const
{
    return orbx::Ref<orbx::IString>::adopt(manager_->CreateStringW(wide.c_str(), -1));
}

orbx::Ref<orbx::IString> OrbxLibrary::fileUrl(const std::wstring& path) const
{
    return orbx::Ref<orbx::IString>::adopt(manager_->PathToFileUrl(text(path).get()));
}

std::string OrbxLibrary::messageText(std::int32_t id, orbx::IProperties* parameters) const
{
    std::string text = take(manager_->FormatMessage(id, parameters));
    return text.empty() ? "message " + std::to_string(id) : text;
}

std::string OrbxLibrary::lastErrorText() const
{
    auto code = exported<LastErrorFn>("ORBX_GetLastError");
    auto properties = exported<LastErrorPropertiesFn>("ORBX_GetLastErrorProperties");
    const std::int32_t id = code ? code() : 0;
    if (id == 0)
        return {};
    orbx::Ref<orbx::IProperties> parameters =
        orbx::Ref<orbx::IProperties>::adopt(properties ? properties() : nullptr);
    return messageText(id, parameters.get());
}

std::string OrbxLibrary::discTypeName(std::int32_t discType) const
{
    auto name = exported<DiscTypeNameFn>("ORBX_GetStringFromDiscType");
    std::string text = name ? take(name(discType)) : std::string();
    return text.empty() ? "type " + std::to_string(discType) : text;
}

} // namespace host
