#pragma once
#include "tavu/CArray.h"
#include "tavu/CObject.h"
#include "tavu/IValueStoreManager.h"

namespace tavu {

class IMutex;

// Its mutex (re-entrant) is held for the whole of a walk, the factories' store construction
// included, so stores are made through one manager one at a time. A factory that throws ends
// the walk and the exception reaches the caller unchanged. The walk runs over the list as it
// stood when the walk began, so a factory that registers or removes factories from inside
// its own call changes the next walk, not this one.
class CValueStoreManager : public CObject, public virtual IValueStoreManager {
public:
    CValueStoreManager();
    ~CValueStoreManager() override;

    P<IValueStore> createValueStore(const IURI& uri, StoreAccess flags) override;
    void registerFactory(IValueStoreFactory* factory) override;
    void unregisterFactory(IValueStoreFactory* factory) override;

private:
    static constexpr std::int32_t GrowthStep = 10;

    P<CArray> factories_;
    P<IMutex> mutex_;
};

// Makes a manager with the registry, XML and JSON factories and hands its first reference
// to out.
void createValueStoreManager(P<IValueStoreManager>& out);

} // namespace tavu
