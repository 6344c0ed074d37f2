#pragma once
#include <typeinfo>

namespace tavu {

class String;

// A class's run-time type name as a person reads it: "class " and the namespace-qualified
// name, e.g. "class tavu::CString".
String readableTypeName(const std::type_info& type);

} // namespace tavu
