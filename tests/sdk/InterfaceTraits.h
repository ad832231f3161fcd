// Compile-time checks shared by the header checks: every media-library
// interface is abstract and is released through its own operation, so it
// declares no destructor of its own.
#pragma once

#include <type_traits>

template <class Interface>
constexpr bool isReleasedInterface() {
    return std::is_abstract<Interface>::value && !std::has_virtual_destructor<Interface>::value;
}
