#pragma once
// Shows or hides a panel (its own object when `panel` is empty); bound to the
// buttons that open and close the menus' windows and popups.

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace menus {

class PanelSwitch : public engine::Behaviour<PanelSwitch> {
 public:
  engine::Ref<engine::GameObject> panel;

  PanelSwitch() {
    registerOperation("Open", &PanelSwitch::Open);
    registerOperation("Close", &PanelSwitch::Close);
  }
  void Open() { target().setActive(true); }
  void Close() { target().setActive(false); }

 private:
  engine::GameObject& target() { return panel ? *panel : gameObject(); }
};

}  // namespace menus
