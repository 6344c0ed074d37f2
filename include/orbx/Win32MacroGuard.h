// No include guard on purpose: included by every header that declares a method whose name
// <windows.h> turns into an A/W macro, so that the names stay as declared whichever of the
// two headers came first. A host that includes <windows.h> after the orbx headers calls
// these methods with the macros expanded, so hosts include <windows.h> first.
#ifdef FormatMessage
#undef FormatMessage
#endif
#ifdef GetObject
#undef GetObject
#endif
#ifdef GetTempPath
#undef GetTempPath
#endif
#ifdef GetTempFileName
#undef GetTempFileName
#endif
#ifdef CreateFile
#undef CreateFile
#endif
#ifdef SetVolumeLabel
#undef SetVolumeLabel
#endif
#ifdef CreateDirectory
#undef CreateDirectory
#endif
#ifdef GetFreeSpace
#undef GetFreeSpace
#endif
