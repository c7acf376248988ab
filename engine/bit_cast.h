#pragma once
// std::bit_cast where the standard library has it, and otherwise the compiler's builtin that
// std::bit_cast is made of (emscripten 3.1.6's libc++ lacks std::bit_cast). Both give the
// same bits; the native builds take the first.
#include <bit>
#include <type_traits>

namespace tesselon {

template <class To, class From>
constexpr To bitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

}  // namespace tesselon
