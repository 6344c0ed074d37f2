// A host that ends its process with the library still loaded: it creates the manager with a
// feedback of its own and leaves a last error whose parameters hold an object of its own,
// then calls ExitProcess. Each of the two objects writes its marker file when the library
// drops its reference, so that the parent sees whether anything was torn down at exit.
//   orbx_detach_child <feedbackMarker> <propertiesMarker>
// Exit code 0 when the library was set up as described, 2 for bad arguments, 3 otherwise.
#include "orbx/IFeedback.h"
#include "orbx/IProperties.h"

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace {

// Counts its references; the drop to one (its own) writes the marker.
class Marking {
public:
    explicit Marking(const char* marker) : marker_(marker) {}
    std::int32_t addRef() { return ++count; }
    std::int32_t release()
    {
        if (--count == 1)
            std::ofstream(marker_) << "released";
        return count;
    }

    std::int32_t count = 1;

private:
    std::string marker_;
};

class MarkingFeedback final : public orbx::IFeedback {
public:
    explicit MarkingFeedback(const char* marker) : mark(marker) {}
    std::int32_t AddRef() override { return mark.addRef(); }
    std::int32_t Release() override { return mark.release(); }
    bool QueryInterface(std::int32_t, void** out) override { *out = nullptr; return false; }
    bool OnMessage(orbx::IInterface*, std::int32_t, std::int32_t, std::int32_t, orbx::IProperties*) override { return true; }
    bool OnProgress(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool OnProgress2(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool IsAborted(orbx::IInterface*, std::int32_t) override { return false; }
    bool OnSpeed(orbx::IInterface*, std::int32_t, std::uint64_t) override { return true; }
    void DeletingDestructor(std::uint32_t) override {}

    Marking mark;
};

template <class F> F exported(HMODULE dll, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

// Slot `slot` of the object's table, called as an i686 member function.
template <class R, class... A> R callSlot(const void* object, int slot, A... args)
{
    using Fn = R(__attribute__((thiscall)) *)(const void*, A...);
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Fn>(table[slot])(object, args...);
}

bool setUp(HMODULE dll, MarkingFeedback& feedback, MarkingFeedback& held)
{
    auto create = exported<bool (*)(std::int32_t, void**)>(dll, "ORBX_CreateManager");
    auto createProperties = exported<orbx::IProperties* (*)()>(dll, "ORBX_CreateProperties");
    auto setLastError = exported<void (*)(std::int32_t, orbx::IProperties*)>(dll, "ORBX_SetLastError");
    void* manager = nullptr;
    if (!create || !createProperties || !setLastError || !create(1, &manager))
        return false;
    callSlot<bool>(manager, 3, static_cast<orbx::IFeedback*>(&feedback), static_cast<const std::uint8_t*>(nullptr));
    callSlot<std::int32_t>(manager, 1);

    orbx::IProperties* parameters = createProperties();
    if (!parameters)
        return false;
    parameters->SetProperty("HELD", static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(
                                        static_cast<orbx::IInterface*>(&held))),
                            static_cast<std::int32_t>(orbx::PropertyType::Interface));
    setLastError(-1, parameters);
    parameters->Release();
    return feedback.mark.count == 2 && held.mark.count == 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    static MarkingFeedback feedback(argv[1]);
    static MarkingFeedback held(argv[2]);
    HMODULE dll = LoadLibraryW(L"orbx.dll");
    bool ready = dll && setUp(dll, feedback, held);
    ExitProcess(ready ? 0 : 3);
}
