#pragma once
// A process-wide object of orbx.dll, made at first use. Unloading the library with
// FreeLibrary destroys it; when the process exits instead (process detach with a non-null
// reserved), its destructor would run under the loader lock after the system has ended the
// other threads, and would release objects whose owners may be gone already: the system
// reclaims its memory and handles then.
namespace orbx {

// Process detach notes that the process exits before the static destructors run.
void noteProcessExit();
bool processIsExiting();

template <class T> class ProcessWide {
public:
    ProcessWide() : object_(new T) {}
    ~ProcessWide()
    {
        if (!processIsExiting())
            delete object_;
    }
    ProcessWide(const ProcessWide&) = delete;
    ProcessWide& operator=(const ProcessWide&) = delete;

    T& get() { return *object_; }

private:
    T* object_;
};

} // namespace orbx
