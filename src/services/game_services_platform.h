#pragma once
// The game-services platform: initialisation and anonymous sign-in.
//
// Signing in gives the player a stable anonymous identifier: 32 lowercase
// hexadecimal digits drawn from the system's entropy source on the first
// sign-in, then kept in the platform's own file in the data folder
// (kPlayerFileName), never in the game's preferences. A file that cannot be
// read is logged and replaced by a new identifier at the next sign-in.
//
// Main thread only; file access runs on the hub's worker threads and the
// results arrive in a later frame.

#include <filesystem>
#include <string>
#include <string_view>

#include "services/main_thread.h"
#include "services/service_context.h"

namespace services {

inline constexpr const char* kPlayerFileName = "game-services.json";

class GameServicesPlatform {
 public:
  GameServicesPlatform(ServiceContext& context, std::filesystem::path file);

  // Reads the stored identifier; completes with true. Calls while one is in
  // flight share its result.
  PendingPtr<bool> initializeAsync();
  bool isInitialized() const { return initialized_; }

  // Signs in with the stored identifier, or with a new one that is then
  // stored. Completes with false when the platform is not initialised.
  PendingPtr<bool> signInAnonymouslyAsync();
  bool isSignedIn() const { return signedIn_; }
  // Empty until signed in.
  const std::string& playerId() const { return signedIn_ ? playerId_ : empty_; }

  static bool isValidPlayerId(std::string_view id);
  const std::filesystem::path& file() const { return file_; }

 private:
  ServiceContext& context_;
  std::filesystem::path file_;
  bool initialized_ = false;
  bool signedIn_ = false;
  std::string playerId_;  // the stored identifier, once initialised
  std::string empty_;
  PendingPtr<bool> initializing_;
  PendingPtr<bool> signingIn_;
};

}  // namespace services
