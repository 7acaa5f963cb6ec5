#pragma once
// The stunt park's building blocks: one object template per kind of piece
// that the stunt level files place (roads, ramps, planks, banked curves, the
// loop, supports, decoration, coins and the start and finish markers).
//
// Every piece's origin is the middle of the edge a vehicle drives onto, at
// the height of its driving surface (ramps: on the ground they stand on); a
// vehicle drives onto it along +Z with +Y up. Scaling an instance stretches
// it from that edge (a road scaled 3 on z is 30 m long). Every driving
// surface is tagged "Road".
//
// The templates live for the whole process (StuntLibrary::instance()); level
// data points at them with plain pointers.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/math.h"

namespace content {
namespace stunt {

// Template names, as the level files spell them.
inline constexpr std::string_view kRoadStraight = "RoadStraight";
inline constexpr std::string_view kKickerRamp = "KickerRamp";
inline constexpr std::string_view kJumpRamp = "JumpRamp";
inline constexpr std::string_view kLandingRamp = "LandingRamp";
inline constexpr std::string_view kPlank = "Plank";
inline constexpr std::string_view kBankedCurveLeft = "BankedCurveLeft";
inline constexpr std::string_view kBankedCurveRight = "BankedCurveRight";
inline constexpr std::string_view kLoop = "Loop";
inline constexpr std::string_view kPillar = "Pillar";
inline constexpr std::string_view kBarrel = "Barrel";
inline constexpr std::string_view kCone = "Cone";
inline constexpr std::string_view kStuntCoin = "StuntCoin";
inline constexpr std::string_view kStartMarker = "StartMarker";
inline constexpr std::string_view kFinishMarker = "FinishMarker";

// Sizes of the pieces at scale 1, metres.
struct PieceSizes {
  // RoadStraight: a slab from z = 0 to kRoadLength.
  static constexpr float kRoadWidth = 8;
  static constexpr float kRoadLength = 10;
  static constexpr float kRoadThickness = 1;
  // KickerRamp: a small curved kick on a road, from 0 up to kKickerHeight.
  static constexpr float kKickerLength = 6;
  static constexpr float kKickerHeight = 1.2f;
  // JumpRamp: rises to kJumpHeight at its lip, kRampSlope steep there.
  static constexpr float kJumpLength = 16;
  static constexpr float kJumpHeight = 3;
  static constexpr float kRampSlope = 2 * kJumpHeight / kJumpLength;  // rise per metre at the lip
  // LandingRamp: falls from kLandingHeight (at its entry, z = 0) to the
  // ground it stands on (y = 0 at its origin): at kRampSlope, the slope a
  // jump comes down at, over its first third, then easing out to level.
  // Scaled alike on y and z it keeps its slopes (as the jump ramp does).
  static constexpr float kLandingLength = 24;
  static constexpr float kLandingHeight = kRampSlope * kLandingLength * 2 / 3;
  // Plank: a narrow bridge.
  static constexpr float kPlankWidth = 3.4f;
  static constexpr float kPlankLength = 10;
  static constexpr float kPlankThickness = 0.4f;
  // Banked curves: a quarter turn on a circle of this radius (centre line),
  // banked up to kCurveBankDegrees in the middle and flat at both ends. The
  // right curve leaves at (kCurveRadius, 0, kCurveRadius) heading +X, the
  // left one at (-kCurveRadius, 0, kCurveRadius) heading -X.
  static constexpr float kCurveRadius = 18;
  static constexpr float kCurveWidth = 10;
  static constexpr float kCurveBankDegrees = 18;
  // Loop: a full banked turn to the right on a circle of kLoopRadius (centre
  // line), climbing kLoopRise on the way round so that it crosses over its
  // own way in; walled on both edges. Straight runs of kLoopLeadLength lead
  // in and out; the way out is right above the way in (loopExit()).
  static constexpr float kLoopRadius = 20;
  static constexpr float kLoopRise = 5.5f;
  static constexpr float kLoopWidth = 8;
  static constexpr float kLoopBankDegrees = 14;
  static constexpr float kLoopLeadLength = 4;
  static constexpr float kLoopWallHeight = 0.6f;
  // StartMarker: the start pad, from z = -10 to 20, with the start arch.
  static constexpr float kStartPadWidth = 12;
  static constexpr float kStartPadBack = 10;
  static constexpr float kStartPadLength = 30;
  // FinishMarker: the finish line at its origin, its trigger volume, and
  // the pad the vehicle stops on, from z = -4 to 32.
  static constexpr float kFinishPadWidth = 16;
  static constexpr float kFinishPadBack = 4;
  static constexpr float kFinishPadLength = 36;
  static constexpr float kFinishTriggerDepth = 2;
  static constexpr float kFinishTriggerHeight = 6;
  // StuntCoin: the coin's middle stands this high above its origin.
  static constexpr float kCoinHeight = 1.2f;
};

// Where the loop lets the vehicle out, in the loop's own frame (heading +Z).
engine::Vec3 loopExit();

}  // namespace stunt

class StuntLibrary {
 public:
  // The process's templates, built on first use.
  static const StuntLibrary& instance();

  // The template of that name, or nullptr when there is none.
  const engine::GameObject* find(std::string_view name) const;
  std::vector<std::string> names() const;
  const engine::GameObject& startMarker() const { return *find(stunt::kStartMarker); }
  const engine::GameObject& finishMarker() const { return *find(stunt::kFinishMarker); }

  // The sounds the coins and the finish play.
  engine::AudioClipRef coinSound;
  engine::AudioClipRef finishSound;

 private:
  StuntLibrary();
  void add(std::unique_ptr<engine::GameObject> piece);

  std::map<std::string, std::unique_ptr<engine::GameObject>, std::less<>> templates_;
};

}  // namespace content
