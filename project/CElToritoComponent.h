#pragma once
// The El Torito boot settings of a data project: the boot image's source URL and the boot
// options text, stored for the volume builder that listens. Listeners are held without a
// reference. Single-threaded, no lock.
#include "orbx/Ref.h"
#include "orbx/IElToritoComponent.h"
#include "project/TComponent.h"

#include <vector>

namespace orbx {

class CElToritoComponent final : public TComponent<IElToritoComponent, iid::ElToritoComponent> {
public:
    // A new component with one reference, type "ElTorito", both texts null; null with the
    // last error set when it cannot be made.
    static CElToritoComponent* create(IManager* manager, IInterface* project);

    bool AddListener(IElToritoComponentListener* listener) override;         // slot 6
    void RemoveListener(IElToritoComponentListener* listener) override;      // slot 7
    void SetBootImageSource(IString* url) override;                          // slot 8
    void SetBootOptions(IString* options) override;                          // slot 9
    IString* GetBootImageSource() override;                                  // slot 10
    IString* GetBootOptions() override;                                      // slot 11

private:
    CElToritoComponent(IManager* manager, IInterface* project);
    ~CElToritoComponent() override;

    using Changing = void (IElToritoComponentListener::*)(IElToritoComponent*, IString*);
    using Changed = void (IElToritoComponentListener::*)(IElToritoComponent*);
    void setText(Ref<IString>& field, IString* value, Changing changing, Changed changed);

    Ref<IString> bootImageSource_;
    Ref<IString> bootOptions_;
    std::vector<IElToritoComponentListener*> listeners_;
};

} // namespace orbx
