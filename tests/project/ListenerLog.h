#pragma once
// Host-made listeners that write what they hear into one shared log, so that a test sees
// the order of the calls across listeners. They live on the test's stack: the count only
// shows which references the source holds.
#include "orbx/IOptions.h"
#include "orbx/IOptionsFilterProvider.h"
#include "orbx/IOptionsFilterProviderListener.h"
#include "orbx/IOptionsListener.h"

#include <functional>
#include <string>
#include <vector>

namespace projecttest {

using Log = std::vector<std::string>;

template <class I> class CountedListener : public I {
public:
    CountedListener(const char* name, Log* log) : name_(name), log_(log) {}
    std::int32_t AddRef() override { return ++count_; }
    std::int32_t Release() override { return --count_; }
    bool QueryInterface(std::int32_t, void** out) override
    {
        *out = nullptr;
        return false;
    }
    bool OnAttached(orbx::IInterface*) override
    {
        note("attach");
        return true;
    }
    void OnDetached(orbx::IInterface*) override { note("detach"); }

    // References beyond the test's own.
    int heldByOthers() const { return count_ - 1; }

protected:
    void note(const std::string& what) { log_->push_back(what + " " + name_); }

private:
    std::string name_;
    Log* log_;
    std::int32_t count_ = 1;
};

class OptionsListener final : public CountedListener<orbx::IOptionsListener> {
public:
    using CountedListener::CountedListener;
    // Notes the value as the options show it during the call, and the new one.
    void OnValueChanging(orbx::IOptions* options, std::int32_t key, std::int32_t value) override
    {
        std::string seen = options->HasValue(key) ? std::to_string(options->GetValue(key)) : "none";
        note("change " + std::to_string(key) + " " + seen + "->" + std::to_string(value));
    }
};

class ProviderListener final : public CountedListener<orbx::IOptionsFilterProviderListener> {
public:
    using CountedListener::CountedListener;
    void OnFilterChanged(orbx::IOptionsFilterProvider* provider) override
    {
        note("changed");
        if (onChanged)
            onChanged(provider);
    }
    std::function<void(orbx::IOptionsFilterProvider*)> onChanged;
};

} // namespace projecttest
