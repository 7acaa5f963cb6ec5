/*
 * Builds the race HUD's object tree and refreshes it each frame from the race manager's state.
 * buildRaceHud creates the panels and labels and stores references to the changing ones in the
 * RaceHud component, and update reads the phase to decide which of them show. Data flows from the
 * manager to the labels; the one path back is the button, whose press goes through ContinueButton
 * to ResultsContinue. The small helpers write only when a value differs, so an unchanged frame
 * leaves the objects alone.
 */
#include "kits/racing/race_hud.h"

#include <cmath>
#include <cstdio>

#include "engine/color.h"
#include "kits/racing/race_manager.h"

namespace kits {

using engine::Color;
using engine::Vec2;

namespace {

constexpr Color kChip{0.04f, 0.05f, 0.07f, 0.55f};
constexpr Color kWindow{0.07f, 0.09f, 0.12f, 0.96f};
constexpr Color kDim{0, 0, 0, 0.55f};
constexpr Color kGold{1.0f, 0.84f, 0.3f, 1};
constexpr Color kCaption{0.75f, 0.8f, 0.86f, 1};
constexpr Color kButton{0.16f, 0.6f, 0.24f, 1};

// With an alpha of 0 no Image is added, so the object is a bare rectangle for grouping and
// `blocks` has no effect.
engine::GameObject& panel(engine::GameObject& parent, const char* name, Vec2 position, Vec2 size,
                          Color color, bool blocks) {
  engine::GameObject& object = parent.createChild(name);
  auto& rect = object.addComponent<engine::RectTransform>();
  rect.anchoredPosition = position;
  rect.size = size;
  if (color.a > 0) {
    auto& image = object.addComponent<engine::Image>();
    image.color = color;
    image.raycastTarget = blocks;
  }
  return object;
}

engine::Text& text(engine::GameObject& parent, const char* name, std::string value,
                   Vec2 position, Vec2 size, float fontSize, Color color = Color::white()) {
  engine::GameObject& object = panel(parent, name, position, size, {0, 0, 0, 0}, false);
  auto& label = object.addComponent<engine::Text>();
  label.text = std::move(value);
  label.fontSize = fontSize;
  label.color = color;
  // The continue button's label covers the whole button, so a label that took raycasts would sit
  // between the pointer and the button.
  label.raycastTarget = false;
  return label;
}

void show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.get(); o && o->activeSelf() != shown) o->setActive(shown);
}
// Switches the label's whole object, not just its Text component; an empty reference is ignored.
void show(const engine::Ref<engine::Text>& label, bool shown) {
  if (engine::Text* t = label.get()) {
    engine::GameObject& o = t->gameObject();
    if (o.activeSelf() != shown) o.setActive(shown);
  }
}
void set(const engine::Ref<engine::Text>& label, const std::string& value) {
  if (engine::Text* t = label.get(); t && t->text != value) t->text = value;
}

}  // namespace

std::string formatPosition(int position, int racers) {
  // Places count from 1, so 0 means there is no place to show.
  if (position <= 0 || racers <= 0) return "-";
  return std::to_string(position) + "/" + std::to_string(racers);
}

std::string formatRaceTime(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  // Rounds to whole hundredths before splitting, so the carry reaches the minutes: 59.996 gives
  // 6000 and prints "1:00.00", not "0:60.00". Likewise 42.17 gives 4217, which is 0 minutes, 42
  // seconds and 17 hundredths.
  const long hundredths = std::lround(seconds * 100);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%ld:%02ld.%02ld", hundredths / 6000,
                (hundredths / 100) % 60, hundredths % 100);
  return buffer;
}

// The button finds this method by the registered name, so the string must match the one
// buildRaceHud gives to onClick.
RaceHud::RaceHud() { registerOperation("ContinueButton", &RaceHud::ContinueButton); }

void RaceHud::ContinueButton() {
  if (RaceManager* manager = race.get()) manager->ResultsContinue();
}

void RaceHud::update() {
  const RaceManager* manager = race.get();
  // A missing manager reads as Idle. The code below uses `manager` only in phases other than Idle,
  // which is what keeps it from going through a null pointer.
  const RacePhase phase = manager ? manager->phase() : RacePhase::Idle;
  const bool on = phase == RacePhase::Countdown || phase == RacePhase::Racing ||
                  phase == RacePhase::Finished;
  show(positionPanel, on);
  show(lapPanel, on);
  show(timePanel, on);
  if (on) {
    // The player's progress can be gone while the race is still on, in which case the race clock
    // is shown.
    const RacerProgress* player = manager->playerProgress();
    set(timeText, formatRaceTime(player && player->finished ? player->finishTime
                                                            : manager->raceTime()));
    set(positionText, formatPosition(manager->playerPosition(), manager->racerCount()));
    set(lapText, "LAP " + std::to_string(manager->playerLap()) + "/" +
                     std::to_string(std::max(manager->laps, 1)));
  }

  std::string count;
  if (phase == RacePhase::Countdown) {
    // Rounds up, so 2.4 seconds left shows "3" less than a second longer and "1" lasts until the
    // end. The small subtraction keeps a rounding leftover such as 2.0000001 from showing "3"
    // instead of "2".
    count = std::to_string(static_cast<int>(std::ceil(manager->countdownRemaining() - 1e-6)));
    if (count == "0") count = RaceManager::kGoText;
  } else if (phase == RacePhase::Racing && manager->raceTime() < goSeconds) {
    count = RaceManager::kGoText;
  }
  show(countdownText, !count.empty());
  if (!count.empty()) set(countdownText, count);

  show(finishedText, phase == RacePhase::Finished);
  set(finishedText, RaceManager::kFinishedText);

  const bool results = phase == RacePhase::Results;
  show(resultsPanel, results);
  if (results) {
    std::string lines;
    for (const RaceResult& entry : manager->results().order) {
      lines += std::to_string(entry.position) + ".  " + entry.name + "   " +
               (entry.finished ? formatRaceTime(entry.time) : std::string("--:--")) + "\n";
    }
    // Drops the newline after the last racer; pop_back on an empty string is undefined, hence the
    // test.
    if (!lines.empty()) lines.pop_back();
    // Keeps the last text written, so the label is set again only when the standings text changes.
    if (lines != lastResults_) {
      set(resultsText, lines);
      lastResults_ = lines;
    }
    set(resultsTitle, manager->results().playerWon() ? "YOU WIN!" : kResultsTitle);
  }
}

RaceHud& buildRaceHud(engine::GameObject& canvas, RaceManager& race) {
  // Has no image of its own, so it covers the screen without tinting it or catching presses.
  engine::GameObject& root = panel(canvas, "RaceHud", {0, 0}, engine::kReferenceScreenSize,
                                   {0, 0, 0, 0}, false);
  auto& hud = root.addComponent<RaceHud>();
  hud.race = race;

  engine::GameObject& position = panel(root, "Position", {-390, 475}, {240, 90}, kChip, false);
  text(position, "Caption", "POS", {-70, 0}, {90, 84}, 30, kCaption);
  hud.positionText = text(position, "Value", "-", {40, 0}, {150, 84}, 60, kGold);
  hud.positionPanel = position;
  engine::GameObject& lap = panel(root, "Lap", {-390, 385}, {240, 64}, kChip, false);
  hud.lapText = text(lap, "Value", "LAP 1/1", {0, 0}, {230, 60}, 38);
  hud.lapPanel = lap;
  engine::GameObject& time = panel(root, "Time", {-390, 310}, {240, 64}, kChip, false);
  hud.timeText = text(time, "Value", formatRaceTime(0), {0, 0}, {230, 60}, 38);
  hud.timePanel = time;

  hud.countdownText = text(root, "Countdown", "3", {0, 150}, {600, 260}, 220, kGold);
  hud.finishedText =
      text(root, "Finished", RaceManager::kFinishedText, {0, 250}, {1000, 180}, 140, kGold);

  // The dimmed backdrop and the window take raycasts, so presses outside the button land on them
  // while the results are up.
  engine::GameObject& results = panel(root, "Results", {0, 0}, engine::kReferenceScreenSize,
                                      kDim, true);
  engine::GameObject& window = panel(results, "Window", {0, 0}, {900, 700}, kWindow, true);
  hud.resultsTitle = text(window, "Title", RaceHud::kResultsTitle, {0, 280}, {860, 90}, 64, kGold);
  hud.resultsText = text(window, "Order", "", {0, 30}, {820, 380}, 44);
  engine::GameObject& button = panel(window, "Continue", {0, -260}, {420, 110}, kButton, true);
  text(button, "Label", RaceHud::kContinueLabel, {0, 0}, {420, 110}, 44);
  auto& press = button.addComponent<engine::Button>();
  press.onClick.addPersistentListener(engine::Ref<engine::Component>(&hud), "ContinueButton");
  hud.continueButton = press;
  hud.resultsPanel = results;

  // The parts start hidden and update reveals them by phase. The root stays active because it
  // carries the RaceHud component.
  position.setActive(false);
  lap.setActive(false);
  time.setActive(false);
  hud.countdownText->gameObject().setActive(false);
  hud.finishedText->gameObject().setActive(false);
  results.setActive(false);
  return hud;
}

}  // namespace kits
