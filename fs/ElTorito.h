#pragma once
// El Torito 1.0, Boot Record Volume Descriptor (bytes 7-38): the boot system identifier,
// the standard's own title in capitals, followed by zero bytes to the field's end.
namespace orbx {

inline constexpr char kElToritoSystemId[] = {'E', 'L', ' ', 'T', 'O', 'R', 'I', 'T', 'O', ' ', 'S', 'P',
                                             'E', 'C', 'I', 'F', 'I', 'C', 'A', 'T', 'I', 'O', 'N', 0};

} // namespace orbx
