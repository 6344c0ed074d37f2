#pragma once
// The manager that one family of exports keeps for the whole process, with one reference:
// the family's SetManager export sets it, and the family's objects use it for strings,
// streams and its status device. Null before it is set. Constant-initialised and trivially
// destroyed, so it is usable at any time of the process and nothing is released at exit.
namespace orbx {

class IManager;
class IStatusDevice;

class FamilyManagerSlot {
public:
    constexpr FamilyManagerSlot() = default;
    FamilyManagerSlot(const FamilyManagerSlot&) = delete;
    FamilyManagerSlot& operator=(const FamilyManagerSlot&) = delete;

    IManager* get() const { return manager_; }
    // Takes a reference on manager (may be null) and releases the one held before.
    void set(IManager* manager);
    // The manager's own status device (its answer to interface 19) with one reference, or null.
    IStatusDevice* statusDevice() const;

private:
    IManager* manager_ = nullptr;
};

} // namespace orbx
