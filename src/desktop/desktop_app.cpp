#include "desktop/desktop_app.h"
#include "desktop/font.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "desktop/audio_output.h"
#include "desktop/controls_screen.h"
#include "desktop/gamepad.h"
#include "desktop/input_bindings.h"
#include "desktop/reference_view.h"
#include "desktop/scene2d_geometry.h"
#include "desktop/scene2d_renderer.h"
#include "desktop/scene_renderer.h"
#include "desktop/ui_renderer.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace desktop {

namespace {

// The clear colour: the sky behind the scene and the bars beside the UI.
constexpr float kSky[4] = {0.42f, 0.62f, 0.80f, 1};

// The engine's key names are SDL's, in lower case: "left", "space", "left shift", "a".
std::string keyName(SDL_Keycode key) {
  std::string name = SDL_GetKeyName(key);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

struct Desktop::Impl {
  engine::Engine& engine;
  DesktopOptions options;
  std::unique_ptr<Window> window;
  // After the window, so they go before it.
  ActionMapper actions{engine.input()};
  std::unique_ptr<Gamepads> gamepads;
  // The keys and buttons screen (F1, or the settings' button); only with a
  // bindings file to keep them in.
  std::unique_ptr<ControlsScreen> controls;
  std::unique_ptr<AudioOutput> audio;
  SceneRenderer scene;
  Scene2DRenderer scene2d;
  UiRenderer ui;
  ReferenceView view;
  PointerLook pointer;
  // The control the pointer went down on; it gets the click if the pointer comes up on it.
  engine::Ref<engine::Button> pressedButton;
  engine::Ref<engine::Slider> draggedSlider;
  // The text field being typed into.
  engine::Ref<engine::InputField> focusedField;
  // The button the arrow keys or a pad's d-pad moved to (Enter or A presses it).
  engine::Ref<engine::Button> selectedButton;
  // The pointer's position is known (it moved inside the window since it came in).
  bool pointerPlaced = false;
  bool closed = false;

  Impl(engine::Engine& e, DesktopOptions o) : engine(e), options(std::move(o)) {}
  ~Impl() {
    engine.app().setLinkOpener({});
    if (controls) engine.app().setControlsScreen({});
  }

  void openControls() {
    if (!controls || controls->isOpen()) return;
    actions.releaseAll();  // nothing stays held under the screen
    focus(nullptr);
    controls->open();
  }

  // The arrow keys and a pad's d-pad move between the buttons on screen, and
  // Enter or the pad's A presses the one moved to, whenever some button can
  // take the focus (menus, pause, results; never the controls held while
  // driving, so then they steer). True when `name` (a key's, or a pad
  // button's when `pad`) was taken that way.
  bool navigateWith(std::string_view name, bool pad) {
    static constexpr std::pair<std::string_view, engine::Vec2> kKeyMoves[] = {
        {"up", {0, 1}}, {"down", {0, -1}}, {"left", {-1, 0}}, {"right", {1, 0}}};
    static constexpr std::pair<std::string_view, engine::Vec2> kPadMoves[] = {
        {"dpup", {0, 1}}, {"dpdown", {0, -1}}, {"dpleft", {-1, 0}}, {"dpright", {1, 0}}};
    for (const auto& [move, direction] : pad ? kPadMoves : kKeyMoves) {
      if (name != move) continue;
      engine::Button* next = engine::navigate(engine, selectedButton.get(), direction);
      if (!next) return false;
      selectedButton = next;
      return true;
    }
    const bool press = pad ? name == "a" : name == "return" || name == "keypad enter";
    if (!press) return false;
    engine::Button* current = engine::navigate(engine, selectedButton.get(), {0, 0});
    if (!current) return false;
    if (current != selectedButton.get()) {
      selectedButton = current;  // the first press shows where the selection is
      return true;
    }
    current->click();
    return true;
  }

  // A key or button bound to Pause presses the way back or out of what is
  // on screen (a back, close or pause button), when there is one. True
  // when it did.
  bool goBack(const ActionMap& bindings, std::string_view name) {
    const auto pause = bindings.find("Pause");
    if (pause == bindings.end() ||
        std::find(pause->second.begin(), pause->second.end(), name) == pause->second.end()) {
      return false;
    }
    engine::Button* back = engine::cancelButton(engine);
    if (!back) return false;
    back->click();
    return true;
  }

  // While the controls screen is open, keys and buttons are its own: the one
  // it waits for is bound, Escape and F1 close it, and none reach the game.
  // True when the event was the screen's.
  bool controlsTake(const SDL_Event& event) {
    if (!controls || !controls->isOpen()) return false;
    switch (event.type) {
      case SDL_KEYDOWN:
        if (event.key.repeat) return true;
        if (event.key.keysym.sym == SDLK_F1) {
          if (!controls->waiting()) controls->close();  // F1 is the screen's own, never bound
          return true;
        }
        controls->takeKey(keyName(event.key.keysym.sym));
        return true;
      case SDL_KEYUP:
      case SDL_TEXTINPUT:
        return true;
      case SDL_CONTROLLERBUTTONDOWN:
        if (const char* button = SDL_GameControllerGetStringForButton(
                static_cast<SDL_GameControllerButton>(event.cbutton.button))) {
          controls->takeButton(button);
        }
        return true;
      case SDL_CONTROLLERBUTTONUP:
        return true;
      case SDL_CONTROLLERAXISMOTION:
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ||
            event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
          if (event.caxis.value > kTriggerThreshold * 32767) {
            controls->takeButton(event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT
                                     ? "lefttrigger"
                                     : "righttrigger");
          }
        }
        return true;
      default:
        return false;
    }
  }

  void updateView() {
    int width = 0, height = 0;
    window->drawableSize(width, height);
    view = ReferenceView::fit(width, height);
  }

  // A window position (mouse event coordinates) on the reference screen.
  engine::Vec2 toReference(int x, int y) const {
    int windowWidth = 1, windowHeight = 1;
    window->size(windowWidth, windowHeight);
    const float sx = static_cast<float>(view.width) / std::max(windowWidth, 1);
    const float sy = static_cast<float>(view.height) / std::max(windowHeight, 1);
    return view.toReference(static_cast<float>(x) * sx, static_cast<float>(y) * sy);
  }

  void dragSlider(engine::Vec2 point) {
    engine::Slider* slider = draggedSlider.get();
    if (!slider) return;
    auto* rect = slider->gameObject().getComponent<engine::RectTransform>();
    if (!rect) return;
    const engine::Rect area = rect->screenRect();
    if (area.size.x <= 0) return;
    const float t = std::clamp((point.x - area.min.x) / area.size.x, 0.0f, 1.0f);
    slider->setValue(slider->minValue + t * (slider->maxValue - slider->minValue));
  }

  void focus(engine::InputField* field) {
    engine::InputField* previous = focusedField.get();
    if (previous == field) return;
    focusedField = field;
    if (previous) previous->endEdit();  // leaving a field ends its edit
    if (field) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  }

  void typeText(const char* utf8) {
    engine::InputField* field = focusedField.get();
    if (!field || !field->interactable || !field->isActiveAndEnabled()) return;
    field->setText(field->text + utf8);
  }

  // Backspace removes the last character, not the last byte.
  void eraseLastCharacter() {
    engine::InputField* field = focusedField.get();
    if (!field || !field->interactable || field->text.empty()) return;
    std::string text = field->text;
    std::size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.erase(end);
    field->setText(std::move(text));
  }

  void pointerDown(engine::Vec2 point) {
    engine.input().queueTouch(0, point, engine::TouchPhase::Began);
    pressedButton = engine::buttonAt(engine, point);
    draggedSlider.reset();
    engine::InputField* field = nullptr;
    if (engine::Graphic* hit = engine::raycastUi(engine, point)) {
      field = hit->gameObject().getComponentInParent<engine::InputField>();
      if (field && !(field->interactable && field->isActiveAndEnabled())) field = nullptr;
    }
    focus(field);
    // Hit again: ending the previous field's edit runs game code that may change the UI.
    if (engine::Graphic* hit = engine::raycastUi(engine, point)) {
      auto* slider = hit->gameObject().getComponentInParent<engine::Slider>();
      if (slider && slider->interactable && slider->isActiveAndEnabled()) {
        draggedSlider = slider;
        dragSlider(point);
      }
    }
  }

  void pointerUp(engine::Vec2 point) {
    engine.input().queueTouch(0, point, engine::TouchPhase::Ended);
    engine::Button* pressed = pressedButton.get();
    pressedButton.reset();
    draggedSlider.reset();
    if (pressed && engine::buttonAt(engine, point) == pressed) {
      pressed->click();
      return;
    }
    if (engine::Graphic* hit = engine::raycastUi(engine, point)) {
      auto* toggle = hit->gameObject().getComponentInParent<engine::Toggle>();
      if (toggle && toggle->interactable && toggle->isActiveAndEnabled()) {
        toggle->setIsOn(!toggle->isOn);
      }
    }
  }

  // Handles what happened since the last frame. `playerInput` false: only
  // the window's closing and resizing count (a script is playing).
  void pumpEvents(bool playerInput) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (playerInput && controlsTake(event)) continue;
      switch (event.type) {
        case SDL_QUIT:
          closed = true;
          engine.app().quit();
          break;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_LEAVE) pointer.inside = pointerPlaced = false;
          if (event.window.event == SDL_WINDOWEVENT_ENTER) pointer.inside = true;
          // SDL lifts the keys when the window loses the focus, not the pads' buttons.
          if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) actions.releaseAll();
          break;
        case SDL_MOUSEMOTION:
          if (!playerInput) break;
          {
            // The mouse takes over from the keys once it really moves (not
            // for the motion a window reports as the pointer comes in).
            const engine::Vec2 at = toReference(event.motion.x, event.motion.y);
            const engine::Vec2 moved = at - pointer.position;
            if (pointerPlaced && moved.x * moved.x + moved.y * moved.y > 16) {
              selectedButton.reset();
            }
            pointerPlaced = true;
            pointer.inside = true;
            pointer.position = at;
          }
          if (event.motion.state & SDL_BUTTON_LMASK) {
            engine.input().queueTouch(0, pointer.position, engine::TouchPhase::Moved);
            dragSlider(pointer.position);
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (!playerInput || event.button.button != SDL_BUTTON_LEFT) break;
          pointer.position = toReference(event.button.x, event.button.y);
          pointerDown(pointer.position);
          break;
        case SDL_MOUSEBUTTONUP:
          if (!playerInput || event.button.button != SDL_BUTTON_LEFT) break;
          pointer.position = toReference(event.button.x, event.button.y);
          pointerUp(pointer.position);
          break;
        case SDL_TEXTINPUT:
          if (playerInput) typeText(event.text.text);
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          if (!playerInput) break;
          if (focusedField && event.type == SDL_KEYDOWN) {
            // Keys go to the field while it is being typed into.
            const SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_BACKSPACE) eraseLastCharacter();
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE) focus(nullptr);
            break;
          }
          if (event.key.repeat) break;
          if (event.key.keysym.sym == SDLK_F1 && event.type == SDL_KEYDOWN) {
            openControls();
            break;
          }
          {
            // The game gets the actions bound to the key, not the key: with
            // the bindings changed, an unbound key drives nothing.
            const std::string name = keyName(event.key.keysym.sym);
            const bool down = event.type == SDL_KEYDOWN;
            if (down && goBack(actions.bindings().keyboard, name)) break;
            if (down && navigateWith(name, false)) break;
            actions.key(name, down);
          }
          break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
          gamepads->handleEvent(event);  // always, so the open pads stay right
          break;
        case SDL_CONTROLLERBUTTONDOWN:
          if (!playerInput) break;
          if (const char* button = SDL_GameControllerGetStringForButton(
                  static_cast<SDL_GameControllerButton>(event.cbutton.button));
              button &&
              (goBack(actions.bindings().gamepad, button) || navigateWith(button, true))) {
            break;
          }
          gamepads->handleEvent(event);
          break;
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
          if (playerInput) gamepads->handleEvent(event);
          break;
        default:
          break;
      }
    }
    pointer.pressed = pressedButton.get();
    pointer.focused = focusedField.get();
    pointer.selected = selectedButton.get();
    // The caret blinks twice a second.
    pointer.caretOn = SDL_GetTicks() / 500 % 2 == 0;
  }

  void draw() {
    updateView();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, view.width, view.height);
    glClearColor(kSky[0], kSky[1], kSky[2], kSky[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (shows2DScene(engine)) {
      scene2d.draw(engine, view);  // the draw-line mode's flat world
    } else {
      scene.draw(engine, view.width, view.height);  // the sky, then the 3D scene
    }
    ui.draw(engine, view, pointer);               // the UI over it
  }

  bool writeScreenshot(const std::filesystem::path& file, std::string* error) {
    glReadBuffer(GL_BACK);
    if (!desktop::writeScreenshot(file, view.width, view.height, error)) return false;
    engine::log::info("window: screenshot written to " + file.string());
    return true;
  }
};

Desktop::Desktop(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Desktop::~Desktop() = default;

std::unique_ptr<Desktop> Desktop::open(engine::Engine& engine, const DesktopOptions& options,
                                       std::string* error) {
  auto impl = std::make_unique<Impl>(engine, options);
  impl->window = Window::open(options.window, error);
  if (!impl->window) return nullptr;
  if (!options.bindingsFile.empty()) {
    impl->actions.setBindings(loadBindings(options.bindingsFile));
    impl->controls = std::make_unique<ControlsScreen>(engine, impl->actions, options.bindingsFile);
    engine.app().setControlsScreen([d = impl.get()] { d->openControls(); });
  }
  // Links (privacy policy, store pages) open in the desktop's browser.
  engine.app().setLinkOpener(engine::spawnDesktopLinkOpener);
  impl->gamepads = std::make_unique<Gamepads>(impl->actions);
  impl->audio = std::make_unique<AudioOutput>();
  const std::filesystem::path font = findFont(options.assetsDir);
  if (font.empty()) {
    if (error) *error = "no font found (assets/fonts/game.ttf or fonts-dejavu-core)";
    return nullptr;
  }
  if (!impl->scene.init(error)) return nullptr;
  if (!impl->scene2d.init(error)) return nullptr;
  if (!impl->ui.init(font, error)) return nullptr;
  // Raw images show the pictures the scene's cameras drew.
  impl->ui.setPictures(
      [scene = &impl->scene](const std::string& name) { return scene->pictureTexture(name); });
  impl->updateView();
  return std::unique_ptr<Desktop>(new Desktop(std::move(impl)));
}

int Desktop::run() {
  using Clock = std::chrono::steady_clock;
  Impl& d = *impl_;
  auto last = Clock::now();
  long frames = 0;
  while (!d.engine.app().quitRequested()) {
    d.pumpEvents(true);
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - last).count();
    last = now;
    // The engine caps a long frame and the physics steps it takes.
    d.engine.tick(seconds);
    d.audio->update(d.engine);
    d.draw();
    ++frames;
    const bool lastFrame =
        d.engine.app().quitRequested() || (d.options.frames > 0 && frames >= d.options.frames) ||
        (d.options.maxSeconds > 0 && d.engine.clock().unscaledTime() >= d.options.maxSeconds);
    if (lastFrame && !d.options.screenshot.empty()) {
      std::string error;
      if (!d.writeScreenshot(d.options.screenshot, &error)) {
        engine::log::error("window: " + error);
        return 1;
      }
    }
    d.window->swap();
    if (lastFrame) break;
    if (!d.options.window.vsync) {
      const double target = d.engine.app().targetFrameSeconds();
      std::this_thread::sleep_until(
          now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(target)));
    }
  }
  return 0;
}

bool Desktop::present() {
  Impl& d = *impl_;
  d.pumpEvents(false);
  d.draw();
  d.window->swap();
  return !d.closed;
}

std::vector<double> Desktop::clearAndSwapTimes(long frames) {
  using Clock = std::chrono::steady_clock;
  Impl& d = *impl_;
  std::vector<double> times;
  for (long i = 0; i < frames && !d.closed; ++i) {
    const auto begin = Clock::now();
    d.pumpEvents(false);
    glClearColor(kSky[0], kSky[1], kSky[2], kSky[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    d.window->swap();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
  }
  return times;
}

const SceneDrawStats& Desktop::lastSceneStats() const { return impl_->scene.lastDrawStats(); }

bool Desktop::screenshot(const std::filesystem::path& file, std::string* error) {
  Impl& d = *impl_;
  d.draw();
  return d.writeScreenshot(file, error);
}

}  // namespace desktop
