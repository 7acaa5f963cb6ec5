#pragma once
// Files the game keeps aside instead of deleting them: a player's file it
// could not read, or an old one it will not apply. They are named
// "<prefix>N<suffix>" (N = 1, 2, ...) in the player's data folder, each new
// one numbered one past the highest there, and only the newest few are kept,
// so that keeping one more never fails and never overwrites another.

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace engine {

// How many kept-aside files of one kind stay in a folder.
inline constexpr std::size_t kKeptAsideFiles = 10;

// The name for the next kept-aside file of this kind in `folder`. Removes the
// oldest ones (lowest numbers) first, so that once the caller has created the
// new file at most `keep` of the kind are there; each removal is logged.
std::filesystem::path nextKeptAsidePath(const std::filesystem::path& folder,
                                        std::string_view prefix, std::string_view suffix,
                                        std::size_t keep = kKeptAsideFiles);

}  // namespace engine
