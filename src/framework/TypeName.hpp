// The plain name of a type ("UIManager" for tovi::UIManager), for messages and object names.
#pragma once

#include <string>
#include <typeinfo>

namespace tovi {

std::string PlainTypeName(const std::type_info& type);

template <class T>
std::string TypeName() {
    return PlainTypeName(typeid(T));
}

} // namespace tovi
