/*
 * Hashes the text with OpenSSL's EVP digest calls and spells the raw digest out as lowercase hex.
 */
#include "engine/storage/sha256.h"

#include <openssl/evp.h>

#include <memory>

#include "engine/log.h"

namespace engine {

std::string sha256Hex(std::string_view utf8Text) {
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                        &EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestSize = 0;
  // The null context is tested first, so the chain stops before a call could use it; the smart
  // pointer frees the context on each return.
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), utf8Text.data(), utf8Text.size()) != 1 ||
      EVP_DigestFinal_ex(context.get(), digest, &digestSize) != 1) {
    log::error("sha256: OpenSSL digest failed");
    return {};
  }
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * digestSize);
  // High half first: byte 0x3f becomes "3f".
  for (unsigned int i = 0; i < digestSize; ++i) {
    hex.push_back(kHexDigits[digest[i] >> 4]);
    hex.push_back(kHexDigits[digest[i] & 0x0f]);
  }
  return hex;
}

}  // namespace engine
