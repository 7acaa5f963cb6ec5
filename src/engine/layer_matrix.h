#pragma once
// Which of the 32 object layers meet in a physics world: every pair meets
// until told otherwise, and the matrix stays symmetric.

#include <array>
#include <cstdint>

namespace engine {

class LayerMatrix {
 public:
  static constexpr int kLayers = 32;

  static bool onMatrix(int a, int b) { return a >= 0 && a < kLayers && b >= 0 && b < kLayers; }

  // False, and nothing changes, for a layer off the matrix.
  bool set(int a, int b, bool meet) {
    if (!onMatrix(a, b)) return false;
    const std::uint32_t bitA = 1u << a, bitB = 1u << b;
    if (meet) {
      rows_[a] |= bitB;
      rows_[b] |= bitA;
    } else {
      rows_[a] &= ~bitB;
      rows_[b] &= ~bitA;
    }
    return true;
  }
  // Both layers on the matrix.
  bool meet(int a, int b) const { return (rows_[a] >> b) & 1u; }

 private:
  std::array<std::uint32_t, kLayers> rows_ = [] {
    std::array<std::uint32_t, kLayers> all{};
    all.fill(~0u);
    return all;
  }();
};

}  // namespace engine
