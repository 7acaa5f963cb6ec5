#pragma once
// A stand-in for the platform's in-app review service. A review takes two
// steps, each answered in a later frame: request a review flow (which gives
// the review information), then launch the flow with it. Each step reports
// success or an error.
//
// On the desktop the launched flow is the game's store page, opened through
// the app's link opener when the launch is accepted. Tests choose the
// answers with ReviewServiceSettings (fail a step, never answer, answer
// later). Main thread only.

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace services {

// How the simulated store answers; one set per engine, made on first use.
struct ReviewServiceSettings {
  bool failRequest = false;
  bool failLaunch = false;
  bool neverAnswer = false;   // neither step ever completes
  int answerAfterFrames = 2;  // frames after the call; at least 1

  // Calls made in this engine.
  int requests = 0;
  int launches = 0;

  static ReviewServiceSettings& Instance();
};

// What a successful request gives: enough to launch the flow.
struct ReviewInfo {
  std::string storeAddress;
};

// One step in flight. `done()` turns true in the frame the answer arrives.
class ReviewOperation {
 public:
  ReviewOperation(const engine::Engine& engine, std::int64_t dueFrame, bool succeeds,
                  std::string error, ReviewInfo info);
  bool done() const;
  // Only meaningful once done().
  bool succeeded() const { return succeeds_; }
  const std::string& error() const { return error_; }
  const ReviewInfo& info() const { return info_; }

 private:
  const engine::Engine* engine_;
  std::int64_t dueFrame_;  // -1: never
  bool succeeds_;
  std::string error_;
  ReviewInfo info_;
};

using ReviewOperationPtr = std::shared_ptr<const ReviewOperation>;

// The client a screen creates to ask for a review.
class ReviewManager {
 public:
  // `storeAddress`: the game's page in the store (the desktop's flow).
  ReviewManager(engine::Engine& engine, std::string storeAddress);

  ReviewOperationPtr RequestReviewFlow();
  // Opens the store page at once when the launch will succeed.
  ReviewOperationPtr LaunchReviewFlow(const ReviewInfo& info);

 private:
  std::int64_t DueFrame() const;
  engine::Engine& engine_;
  std::string storeAddress_;
};

}  // namespace services
