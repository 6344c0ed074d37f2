#pragma once
// A sound stream whose data all have one format (10004).
//
// Slot 14 returns the 12-byte SoundFormat by value, as a member function built by MSVC does:
// this in ECX, the address of the caller's result record as the one stack argument (popped
// by the callee), the same address back in EAX. GCC's own by-value return of a thiscall
// member passes that address in ECX and this on the stack instead, so the slot is declared
// with the record's address spelled out, which GCC compiles to exactly the MSVC sequence.
// Callers use format().
#include "orbx/ISoundStream.h"

namespace orbx {

class IConstFormatSoundStream : public ISoundStream {
public:
    // Fills *result and returns result.
    virtual SoundFormat* GetFormat(SoundFormat* result) = 0;                      // slot 14

    SoundFormat format()
    {
        SoundFormat f;
        GetFormat(&f);
        return f;
    }

protected:
    ~IConstFormatSoundStream() = default;
};

} // namespace orbx
