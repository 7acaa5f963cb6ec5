// Coin sums hold inside the int range instead of wrapping round.

#include "state/coins.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace game {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

struct SumCase {
  const char* name;
  int balance;
  std::int64_t amount;
  int sum;
};
// GoogleTest finds this by argument-dependent lookup, so a failing case shows its name rather than
// the struct's bytes.
void PrintTo(const SumCase& c, std::ostream* os) { *os << c.name; }

class CoinSums : public ::testing::TestWithParam<SumCase> {};

TEST_P(CoinSums, HoldInsideTheIntRange) {
  const SumCase& c = GetParam();
  EXPECT_EQ(addCoins(c.balance, c.amount), c.sum);
}

// Cases that leave the int range expect the limit they crossed: kMax - 100 plus 500 is 400 past
// the top and gives kMax, while kMin + 1 minus 5 is 4 below the bottom and gives kMin.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoinSums,
    ::testing::Values(SumCase{"Plain", 1000, 547, 1547}, SumCase{"Spending", 1000, -600, 400},
                      SumCase{"PastTheTopStaysThere", kMax - 100, 500, kMax},
                      SumCase{"AtTheTopStaysThere", kMax, 1, kMax},
                      SumCase{"PastTheBottomStaysThere", kMin + 1, -5, kMin},
                      SumCase{"TheLargestAmount", 0, std::numeric_limits<std::int64_t>::max() / 2,
                              kMax}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoinDoubling, DoublesUpToTheLargestInt) {
  EXPECT_EQ(doubleCoins(350), 700);
  // With a 32-bit int this is 1073741824, the smallest input whose double (2147483648) no longer
  // fits.
  EXPECT_EQ(doubleCoins(kMax / 2 + 1), kMax);
  EXPECT_EQ(doubleCoins(kMax), kMax);
  EXPECT_EQ(doubleCoins(kMin), kMin);
}

}  // namespace
}  // namespace game
