// The disc write and the comparison after writing answer false until their own files
// (CDiscWriter_Impl_Write.cpp, CDiscWriter_Impl_Verify.cpp) replace this one.
#include "record/CDiscWriter_Impl.h"

namespace orbx {

bool CDiscWriter_Impl::WriteDisc() { return false; }
bool CDiscWriter_Impl::Verify(ICDR*) { return false; }
bool CDiscWriter_Impl::IsOriginalDisc(ICDR*) { return false; }
bool CDiscWriter_Impl::RunVerifyPass(ICDR*) { return false; }

} // namespace orbx
