#pragma once
// CUE sheets with their BIN files: a sheet of FILE, TRACK and INDEX lines over files of
// sector data (or audio files), read into one session of raw 2352-byte sectors, and one
// session saved as a sheet and one BIN file. Everything goes through the project family's
// manager (the library's own before one is set).
namespace orbx {

class ISessionedDiscImage;
class IStatusDevice;
class IString;

// Whether the file at path, of at most kMaxCueSheetBytes, has a line that begins (after
// blanks) with the letters FILE in any case. Reports nothing.
bool ProbeCueSheet(IString* path);

// The sheet at path and the files it names as one session of raw 2352-byte sectors (the
// first track's pregap as zero sectors when the files do not hold it, PREGAP and POSTGAP as
// zero sectors, FLAGS in the tracks' control), with its verifier. Each FILE's times count
// from its own start, unless they fit only the sheet's one time line over the files before
// it. One reference, or null with the refusal (its line and reason) on the status device and
// as the last error; a file found only under a substitute name, a malformed CATALOG or ISRC
// and the bytes of a data file short of a whole sector are told as plain messages. A null
// status means the default status device.
ISessionedDiscImage* ParseCueSheet(IString* path, IStatusDevice* status);

// Saves session 0 of a one-session image: the BIN holds the session's blocks from the first
// track's start, data sectors of 2352 bytes completed with header, EDC and parity; the
// sheet names the BIN (in UTF-8 with a byte-order mark when the ANSI code page cannot spell
// the name), gives every track's times as BIN positions and its control bits as FLAGS. The
// path's lower-cased form with ".cue" and ".bin" names the files (a path that ends in ".cue"
// keeps its letters for the sheet). Both files are written beside their targets under
// temporary names and take the targets' places only when both are complete, so a failure or
// an abort leaves what stood there as it was. False, with nothing created, for other than
// one session with at least one track. Progress goes to the status device as phase 5 from 0
// to 100.
bool WriteCueSheet(IString* path, ISessionedDiscImage* image, IStatusDevice* status);

inline constexpr unsigned kMaxCueSheetBytes = 16384;

} // namespace orbx
