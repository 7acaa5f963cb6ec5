/*
 * Simulates a two-step review flow in which each answer is decided when the step is called but
 * reported only in a later frame. RequestReviewFlow() hands out the store address as ReviewInfo,
 * and LaunchReviewFlow() takes it back and opens it. Both steps read the settings shared through
 * Instance().
 */
#include "services/in_app_review.h"

#include <algorithm>
#include <utility>

#include "engine/engine.h"
#include "engine/process_state.h"

namespace services {

ReviewServiceSettings& ReviewServiceSettings::Instance() {
  return engine::ProcessState::current().get<ReviewServiceSettings>();
}

ReviewOperation::ReviewOperation(const engine::Engine& engine, std::int64_t dueFrame, bool succeeds,
                                 std::string error, ReviewInfo info)
    : engine_(&engine),
      dueFrame_(dueFrame),
      succeeds_(succeeds),
      error_(std::move(error)),
      info_(std::move(info)) {}

// A negative due frame never completes; otherwise the operation stays done from its due frame on.
bool ReviewOperation::done() const {
  return dueFrame_ >= 0 && engine_->clock().frameCount() >= dueFrame_;
}

ReviewManager::ReviewManager(engine::Engine& engine, std::string storeAddress)
    : engine_(engine), storeAddress_(std::move(storeAddress)) {}

std::int64_t ReviewManager::DueFrame() const {
  const ReviewServiceSettings& settings = ReviewServiceSettings::Instance();
  if (settings.neverAnswer) return -1;
  // At frame 100 a setting of 2 gives 102, while 0 or less is raised to 1 and gives 101.
  return engine_.clock().frameCount() + std::max(1, settings.answerAfterFrames);
}

ReviewOperationPtr ReviewManager::RequestReviewFlow() {
  ReviewServiceSettings& settings = ReviewServiceSettings::Instance();
  ++settings.requests;
  const bool ok = !settings.failRequest;
  return std::make_shared<const ReviewOperation>(
      engine_, DueFrame(), ok, ok ? "" : "review flow unavailable", ReviewInfo{storeAddress_});
}

ReviewOperationPtr ReviewManager::LaunchReviewFlow(const ReviewInfo& info) {
  ReviewServiceSettings& settings = ReviewServiceSettings::Instance();
  ++settings.launches;
  // An empty store address fails the launch, and then nothing is opened.
  const bool ok = !settings.failLaunch && !info.storeAddress.empty();
  if (ok) engine_.app().openUrl(info.storeAddress);
  return std::make_shared<const ReviewOperation>(
      engine_, DueFrame(), ok, ok ? "" : "review flow could not be launched", info);
}

}  // namespace services
