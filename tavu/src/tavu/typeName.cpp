#include "tavu/typeName.h"

#include "tavu/String.h"
#include "tavu/stringConv.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace tavu {

String readableTypeName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    const char* name = status == 0 && demangled ? demangled.get() : type.name();
    return String("class ") + fromCodePage(name);
}

} // namespace tavu
