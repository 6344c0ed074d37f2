#pragma once
// The audio-processing module tonekit.dll, loaded once for the process and never unloaded. It
// is looked for only by full path, in the library's own folder and then in the host
// executable's, so that no DLL of that name in the current folder or on PATH runs in the
// host.
namespace orbx {

class TonekitModule {
public:
    // Loads the module when it is not loaded yet; false when it cannot be.
    static bool load();
    // An entry point of the loaded module (loading it first), or null.
    static void* entry(const char* name);

    // Operation index of one of the module's objects: member functions of the platform's
    // convention (the object in ECX), reached through a table at the start of the object.
    template <class F> static F operation(void* object, int index)
    {
        return reinterpret_cast<F>((*static_cast<void***>(object))[index]);
    }
};

} // namespace orbx
