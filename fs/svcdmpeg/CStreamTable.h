#pragma once
// The streams of one pass, indexed by kind x 32 + number: the current state of each and a
// saved copy from before its last packet, so that a pack parsed again can be undone.
#include "fs/svcdmpeg/CStreamState.h"

namespace svcdmpeg {

class CStreamTable {
public:
    static constexpr int Kinds = 20;
    static constexpr int NumbersPerKind = 32;
    static constexpr int Entries = Kinds * NumbersPerKind;

    static int Index(int kind, int number) { return kind * NumbersPerKind + number; }
    static bool ValidIndex(int index) { return index >= 0 && index < Entries; }

    void Clear() { *this = CStreamTable(); }

    CStreamState current[Entries];
    CStreamState saved[Entries];
};

} // namespace svcdmpeg
