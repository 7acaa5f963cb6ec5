#pragma once
// Coin arithmetic. Balances and earnings never wrap round: a sum beyond the
// largest int stays at the largest int, and one below the smallest at the
// smallest, so a balance near the top stays there whatever is added.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace game {

// balance + amount, held inside the int range.
constexpr int addCoins(int balance, std::int64_t amount) {
  const std::int64_t sum = static_cast<std::int64_t>(balance) + amount;
  return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// Twice `amount`, held inside the int range.
constexpr int doubleCoins(int amount) { return addCoins(amount, amount); }

}  // namespace game
