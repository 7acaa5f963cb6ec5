/*
 * Compares sha256Hex() with known digests in lowercase hex, over inputs chosen for length and
 * content.
 */
#include "engine/storage/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

struct DigestCase {
  const char* name;
  // A std::string rather than a char pointer, so that the text with a NUL inside keeps all three
  // bytes.
  std::string text;
  const char* hex;
};

TEST(Sha256Test, MatchesKnownDigests) {
  // The 56-byte text fits one 64-byte block, but its padding and length field do not, which forces
  // a second block.
  const DigestCase cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"million a", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"non-ASCII UTF-8", "Gr\u00f6\u00dfe \U0001F699 Schlamm",
       "0e3aabbc68a379b76423b07c20b0cd1264e5dc7a340f48695ab269973ecd5414"},
      {"embedded NUL", std::string("a\0b", 3),
       "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sha256Hex(c.text), c.hex);
  }
}

}  // namespace
}  // namespace engine
