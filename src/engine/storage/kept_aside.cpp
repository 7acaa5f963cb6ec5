/*
 * Finds the numbers already used by files of one kind in a folder, deletes the lowest until there
 * is room for one more, and returns the name one past the highest. Creating the new file is left
 * to the caller.
 */
#include "engine/storage/kept_aside.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "engine/log.h"

namespace engine {
namespace {

// Numbers with more digits were not given by the game; such files are left alone.
constexpr std::size_t kMaxDigits = 15;

// N when `name` is "<prefix>N<suffix>" with N a number the game could have given.
bool keptNumber(std::string_view name, std::string_view prefix, std::string_view suffix,
                std::uint64_t& number) {
  // The name must be longer than both parts together, which leaves at least one character for
  // digits.front() below.
  if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
      !name.ends_with(suffix)) {
    return false;
  }
  const std::string_view digits =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  // pathOf() rebuilds a name from its number alone, so "07" must not count: it would come back as
  // "7", another file.
  if (digits.size() > kMaxDigits || digits.front() == '0') return false;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return ec == std::errc() && end == digits.data() + digits.size();
}

}  // namespace

std::filesystem::path nextKeptAsidePath(const std::filesystem::path& folder,
                                        std::string_view prefix, std::string_view suffix,
                                        std::size_t keep) {
  std::vector<std::uint64_t> numbers;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::uint64_t number = 0;
    if (keptNumber(it->path().filename().string(), prefix, suffix, number)) {
      numbers.push_back(number);
    }
  }
  std::sort(numbers.begin(), numbers.end());
  auto pathOf = [&](std::uint64_t number) {
    return folder / (std::string(prefix) + std::to_string(number) + std::string(suffix));
  };
  const std::uint64_t next = numbers.empty() ? 1 : numbers.back() + 1;
  const std::size_t room = keep > 0 ? keep - 1 : 0;
  // With files 1 to 12 and keep 10, room is 9, so 1, 2 and 3 are removed and the next name gets
  // 13.
  for (std::size_t i = 0; numbers.size() - i > room; ++i) {
    const std::filesystem::path old = pathOf(numbers[i]);
    std::error_code removeError;
    // A file that is already gone gives false without an error and is passed over silently.
    if (std::filesystem::remove(old, removeError)) {
      log::info("removed " + old.string() + ": only the newest " + std::to_string(keep) +
                " are kept");
    } else if (removeError) {
      log::warning("could not remove " + old.string() + ": " + removeError.message());
    }
  }
  return pathOf(next);
}

}  // namespace engine
