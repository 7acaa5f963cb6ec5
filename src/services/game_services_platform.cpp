/*
 * Gives the player a stable identifier by reading it from a file, or by making one and writing it
 * there. Initialisation must complete before sign-in, because sign-in chooses between the stored
 * and a new identifier by whether playerId_ is empty. Both operations do their file work in a
 * background job, which then posts a closure to the inbox; the members are changed only on the
 * main thread.
 */
#include "services/game_services_platform.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_text.h"

namespace services {
namespace {

constexpr const char* kPlayerIdMember = "playerId";

// Four draws of eight digits give the 32 that isValidPlayerId() asks for. The %08x keeps leading
// zeros, so a draw of 31 becomes "0000001f".
std::string newPlayerId() {
  std::random_device entropy;
  std::string id;
  for (int i = 0; i < 4; ++i) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(entropy()));
    id += digits;
  }
  return id;
}

// The stored identifier, or empty (with the reason in *problem) when there is none.
std::string readPlayerId(const std::filesystem::path& file, std::string* problem) {
  std::string text;
  std::string error;
  switch (engine::readFileBytes(file, text, &error)) {
    // A missing file leaves *problem empty, so a first run logs no warning.
    case engine::ReadStatus::Missing:
      return {};
    case engine::ReadStatus::Failed:
      *problem = error;
      return {};
    case engine::ReadStatus::Ok:
      break;
  }
  nlohmann::json json;
  if (engine::parseJsonText(text, json) && json.is_object()) {
    const auto member = json.find(kPlayerIdMember);
    // The is_string() test has to come before get<std::string>(), which throws on any other JSON
    // type.
    if (member != json.end() && member->is_string() &&
        GameServicesPlatform::isValidPlayerId(member->get<std::string>())) {
      return member->get<std::string>();
    }
  }
  *problem = "no valid '" + std::string(kPlayerIdMember) + "' in it";
  return {};
}

}  // namespace

GameServicesPlatform::GameServicesPlatform(ServiceContext& context, std::filesystem::path file)
    : context_(context), file_(std::move(file)) {}

bool GameServicesPlatform::isValidPlayerId(std::string_view id) {
  if (id.size() != 32) return false;
  for (const char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

PendingPtr<bool> GameServicesPlatform::initializeAsync() {
  if (initializing_) return initializing_;
  auto pending = makePending<bool>();
  if (initialized_) {
    completeLater(context_.inbox, pending, true);
    return pending;
  }
  initializing_ = pending;
  // The job reads through its own copy of the path and leaves the members to the closure it posts.
  const bool started = context_.jobs.start([this, file = file_](std::stop_token) {
    std::string problem;
    std::string id = readPlayerId(file, &problem);
    context_.inbox.post([this, id = std::move(id), problem = std::move(problem), file] {
      if (!problem.empty()) {
        engine::log::warning("game services: '" + file.string() + "' cannot be used (" + problem +
                             "); a new player identifier is made at sign-in");
      }
      playerId_ = id;
      initialized_ = true;
      // Emptying the member lets later calls take the initialized_ branch instead of sharing this
      // finished result.
      auto done = std::move(initializing_);
      done->complete(true);
    });
  });
  if (!started) initializing_.reset();
  return pending;
}

PendingPtr<bool> GameServicesPlatform::signInAnonymouslyAsync() {
  if (signingIn_) return signingIn_;
  auto pending = makePending<bool>();
  if (!initialized_) {
    engine::log::warning("game services: sign-in refused: the platform is not initialised");
    completeLater(context_.inbox, pending, false);
    return pending;
  }
  // An identifier found by initialisation is adopted without writing the file again.
  if (signedIn_ || !playerId_.empty()) {
    signedIn_ = true;
    completeLater(context_.inbox, pending, true);
    return pending;
  }
  signingIn_ = pending;
  std::string id = newPlayerId();
  const std::string text = nlohmann::json{{kPlayerIdMember, id}}.dump(4) + "\n";
  const bool started = context_.jobs.start([this, file = file_, id, text](std::stop_token) {
    std::string error;
    const bool stored = engine::writeFileDurably(file, text, &error);
    context_.inbox.post([this, id, stored, error] {
      if (!stored) {
        engine::log::warning("game services: the player identifier could not be stored (" + error +
                             "); it lasts for this run only");
      }
      // A failed write still signs the player in: the identifier is kept in memory and the result
      // is true.
      playerId_ = id;
      signedIn_ = true;
      auto done = std::move(signingIn_);
      done->complete(true);
    });
  });
  if (!started) signingIn_.reset();
  return pending;
}

}  // namespace services
