#pragma once
// The drive validator that the library hands to ValidateDrives. Slot 0 destroys the object,
// slot 1 judges one drive; one vtable slot each, so no C++ virtual destructor (GCC would give
// it two). Methods use the compiler's default member convention on i686 (thiscall).
// The validator lives only for the one call: this module keeps no pointer to it.
namespace vor_spti {

class IDriveValidator {
 public:
  virtual void destroy() = 0;  // slot 0
  // slot 1: true when the drive may be used; a refusal may leave a reason text (NUL-terminated,
  // at most reasonSize bytes with the NUL).
  virtual bool validateDrive(const char* pnpId, char* reason, int reasonSize) = 0;

 protected:
  ~IDriveValidator() = default;
};

}  // namespace vor_spti
