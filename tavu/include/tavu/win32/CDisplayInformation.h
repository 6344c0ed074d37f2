#pragma once
#include "tavu/CObject.h"
#include "tavu/IArray.h"
#include "tavu/IDisplayInformation.h"
#include "tavu/IDisplaySetting.h"
#include "tavu/P.h"
#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

// One display adapter output: the monitor's description (the adapter's own without a
// monitor), every mode the adapter offers and the current one (all zeros when that cannot be
// read).
class CDisplayInformation : public CObject, public virtual IDisplayInformation {
public:
    explicit CDisplayInformation(const DISPLAY_DEVICEW& adapter);

    String getName() override { return name_; }
    DisplayBounds getBounds() override;
    P<IDisplaySetting> getCurrentSetting() override { return current_; }
    P<IArray> getSettings() override { return settings_; }

private:
    String name_;
    P<IDisplaySetting> current_;
    P<IArray> settings_;
};

} // namespace tavu::win32
