#pragma once
// The maker of the manager's CD project objects.
namespace orbx {

class ICDProject;
class IManager;

// A new object with one reference, the manager referenced; null when memory runs out.
ICDProject* CreateCDProjectObject(IManager* manager);

} // namespace orbx
