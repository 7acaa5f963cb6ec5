#pragma once
// Whole-file reads and crash-safe whole-file writes for the game's data files
// (preferences, saved game).
//
// writeFileDurably() never leaves a torn file: after a crash or power cut the
// file holds either its previous bytes or the new ones. It writes
// `<path>.tmp` in the same folder, fsyncs it, renames it over `<path>` and
// fsyncs the folder. Only one writer per path at a time (they share the
// temporary name). Blocking: call it from a worker thread, never a frame.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The temporary file writeFileDurably() uses for `path`.
std::filesystem::path durableTempPath(const std::filesystem::path& path);

// Returns false when any step fails (open, write, fsync, rename); then the
// previous content of `path` is untouched (a failed fsync of the folder after
// the rename is the exception: the new file is in place, but not yet known to
// be on disk). On failure, *error (when given) names the file, the step and
// the system's reason. Does not throw.
bool writeFileDurably(const std::filesystem::path& path, std::string_view bytes,
                      std::string* error = nullptr);

enum class ReadStatus { Ok, Missing, Failed };

// The most readFileBytes() reads unless told otherwise: far more than any
// data file the game ships.
inline constexpr std::size_t kMaxReadBytes = 16u << 20;

// Reads the whole file into `bytes`. Missing means the path does not exist;
// Failed fills *error (when given) with the file name and the reason. Only
// regular files are read (a FIFO, a device or a link to one is refused
// without blocking), and only up to `maxBytes`: a larger file is refused.
// Does not throw.
ReadStatus readFileBytes(const std::filesystem::path& path, std::string& bytes,
                         std::string* error = nullptr, std::size_t maxBytes = kMaxReadBytes);

}  // namespace engine
