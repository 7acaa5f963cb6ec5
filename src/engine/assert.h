#pragma once
// Programmer errors: a broken invariant is logged and stops the program at
// once, in every build. Bad content or stored data is never asserted on; it is
// checked, logged and replaced by a safe value instead.

#include <string_view>

namespace engine::detail {
[[noreturn]] void assertionFailed(std::string_view condition, std::string_view message,
                                  const char* file, int line);
}

#define OFFROAD_ASSERT(condition, message)                                                        \
  do {                                                                                            \
    if (!(condition)) ::engine::detail::assertionFailed(#condition, message, __FILE__, __LINE__); \
  } while (false)
