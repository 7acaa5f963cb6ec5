/*
 * Sets a texture offset each frame from the clock's total time rather than adding to the last one,
 * so no rounding error builds up and components with equal settings stay in step. MudMaterial
 * shares this path, while its routine changes the sign of Speed between frames.
 */
#include "drawline/move_materials.h"

#include "engine/engine.h"

namespace drawline {

void scrollMaterial(engine::Material2D* material, MaterialType type, MoveAxis axis, float speed,
                    double time) {
  if (!material) return;
  // At speed 0.5, 10 seconds give an offset of 5.
  const float along = static_cast<float>(time) * speed;
  const engine::Vec2 offset = axis == MoveAxis::X ? engine::Vec2{along, 0} : engine::Vec2{0, along};
  material->SetTextureOffset(type == MaterialType::Standard ? "_MainTex" : "_BaseMap", offset);
}

void MoveMaterials::update() {
  scrollMaterial(Mat.get(), materialType, moveAxis, Speed, engine().clock().time());
}

MudMaterial::MudMaterial() {
  registerOperation("ChangeAxixAndSpeed", &MudMaterial::ChangeAxixAndSpeed);
}

void MudMaterial::start() { ChangeAxixAndSpeed(); }

void MudMaterial::update() {
  scrollMaterial(Mat.get(), materialType, moveAxis, Speed, engine().clock().time());
}

void MudMaterial::ChangeAxixAndSpeed() { startRoutine(TurnRound()); }

engine::Routine MudMaterial::TurnRound() {
  for (;;) {
    // Flipped before the first wait, so a Speed of 0.5 starts as -0.5 and becomes 0.5 two seconds
    // later.
    Speed = -Speed;
    co_await engine::WaitSeconds{kTurnSeconds};
  }
}

}  // namespace drawline
