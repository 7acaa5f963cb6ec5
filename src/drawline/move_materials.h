#pragma once
// Scrolling textures: every frame the material's texture offset follows the
// game time, (time × Speed, 0) along X or (0, time × Speed) along Y, on
// "_MainTex" for Standard materials or "_BaseMap" for LWRP ones.
// MudMaterial also turns its direction round every 2 seconds of game time.

#include <memory>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render2d.h"
#include "engine/routine.h"

namespace drawline {

enum class MaterialType { Standard = 0, LWRP = 1 };
enum class MoveAxis { X = 0, Y = 1 };

class MoveMaterials : public engine::Behaviour<MoveMaterials> {
 public:
  MaterialType materialType = MaterialType::Standard;
  std::shared_ptr<engine::Material2D> Mat;
  MoveAxis moveAxis = MoveAxis::X;
  float Speed = 0.5f;  // world units of offset per second

  void update() override;
};

class MudMaterial : public engine::Behaviour<MudMaterial> {
 public:
  static constexpr double kTurnSeconds = 2;  // game time

  MaterialType materialType = MaterialType::Standard;
  std::shared_ptr<engine::Material2D> Mat;
  MoveAxis moveAxis = MoveAxis::X;
  float Speed = 0.5f;

  MudMaterial();
  void start() override;
  void update() override;
  // Reverses Speed now and again every 2 seconds while the object lives.
  void ChangeAxixAndSpeed();

 private:
  engine::Routine TurnRound();
};

// Sets `material`'s offset for `type` and `axis` at `time` seconds.
void scrollMaterial(engine::Material2D* material, MaterialType type, MoveAxis axis, float speed,
                    double time);

}  // namespace drawline
