#pragma once
#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

namespace lk {

// The class name without namespaces, for object names and messages.
template <class T>
std::string ShortTypeName() {
    int status = 0;
    char* d = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string s = (status == 0 && d) ? d : typeid(T).name();
    std::free(d);
    auto pos = s.rfind("::");
    return pos == std::string::npos ? s : s.substr(pos + 2);
}

}  // namespace lk
