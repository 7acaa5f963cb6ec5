#pragma once
// SHA-256 digests of text (integrity checks of saved data).

#include <string>
#include <string_view>

namespace engine {

// SHA-256 of the bytes of `utf8Text` as 64 lowercase hex digits. Returns an
// empty string (and logs an error) only if the crypto library fails.
std::string sha256Hex(std::string_view utf8Text);

}  // namespace engine
