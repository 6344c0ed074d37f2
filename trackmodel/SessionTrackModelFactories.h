#pragma once
// How the other folders make session/track models. Each returns a model with one reference
// for the caller, or null: for a disc type without a model and when memory runs out. They
// set no last error.
#include <cstdint>

namespace orbx {

class ICDInfo;
class ISessionTrackModel;

// The empty model of a blank disc of that type; null for the read-only CD-ROM and DVD-ROM
// and for values outside the disc types.
ISessionTrackModel* CreateBlankDiscSessionTrackModel(std::int32_t discType);
// The model of the disc that the information describes, of the type it names, loaded with
// the disc's sessions and tracks. info must hold its disc information.
ISessionTrackModel* CreateDiscSessionTrackModel(ICDInfo* info);
// The same; the session objects call it when they update a session.
ISessionTrackModel* CreateDiscSessionTrackModelFwd(ICDInfo* info);
// Puts the disc that the information describes into a model that a factory here made from
// information of the same disc type, exactly as recorded (no re-layout by the medium's rules,
// which would lengthen short tracks and move the ones behind them). False, the model
// unchanged, when no model of that type can be made from the information.
bool ReloadDiscSessionTrackModel(ISessionTrackModel* model, ICDInfo* info);

} // namespace orbx
