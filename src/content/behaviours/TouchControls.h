// The on-screen controls of a touch screen: a movement stick on the left,
// optionally a look area on the right half, round buttons with icons, and
// taps on the hotbar's slots. They show while the last input was a touch and
// hide after keyboard, mouse or gamepad input; while a menu that covers the
// game is shown (pause, inventory, game over) they are off altogether. The
// input layer does the mapping from the layout this behaviour publishes, so
// the player's behaviours read the same axes, buttons and keys as always.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::content {

enum class TouchIcon { Jump, Dig, Place, Pause, Inventory, Fly, Descend };

struct TouchButtonLayout {
  std::string name{};
  TouchIcon icon = TouchIcon::Jump;
  std::string label{};
  // Where the button's centre sits: a corner of the screen (0 or 1 on each
  // axis) and an offset from it in reference pixels (1000 on the short side).
  Vector2 corner{1, 0};
  Vector2 offset{};
  float size = 150;
  Color accent = Color::white();
  // What it holds while pressed.
  std::string button{};
  KeyCode key = KeyCode::None;
  int mouseButton = -1;
};

class TouchControls : public Behaviour {
 public:
  const char* KindName() const override { return "TouchControls"; }
  // The canvas the controls are drawn on (scaled by its CanvasScaler).
  Ref<GameObject> canvas;
  bool stick = true;
  Vector2 stickRest{230, 250};  // reference pixels from the bottom left
  float stickRadius = 125;
  // Drag on the right half to look: "Mouse X"/"Mouse Y" units for a drag
  // over the screen's whole short side (with the sandbox's sensitivity of 7,
  // about half a turn).
  bool look = false;
  float lookPerShortSide = 25;
  std::vector<TouchButtonLayout> buttons;
  // Tapping slot i holds the digit key i + 1, as the keyboard selects it.
  std::vector<Ref<RectTransform>> hotbarSlots;
  // A slot's tap area in reference pixels at the hotbar's own size: its whole
  // cell of the strip, not only the icon, so a thumb between two icons still
  // picks one.
  Vector2 hotbarCell{64, 72};
  // A mouse's hotbar is too small for a thumb: while the last input is a
  // touch the scene resizes it by this times the player's control size
  // (`fitHotbar` gets the factor, and 1 when the keyboard or mouse is back).
  float hotbarTouchScale = 1.2f;
  std::function<void(float)> fitHotbar;
  // While one of these is shown the controls are hidden and let go of every finger.
  std::vector<Ref<GameObject>> blockers;
  // Keyboard hints, hidden while the touch controls show.
  std::vector<Ref<GameObject>> keyHints;

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

  bool shown() const { return root_ && root_->activeSelf(); }

 private:
  struct Widget {
    Ref<GameObject> object;
    Ref<Image> back;
    Color backColor, pressedColor;
  };
  void Build();
  bool Blocked() const;
  float Scale() const;
  Ref<GameObject> root_;
  Ref<GameObject> stickHalo_, stickBase_, stickKnob_;
  std::vector<Widget> widgets_;
  // The sprites are drawn when the controls first show: a player on a
  // keyboard never sees them, and drawing them costs more than the rest of
  // the scene's start.
  std::vector<std::pair<Ref<Image>, std::string>> unpainted_;
  bool built_ = false;
  bool hintsShown_ = true;
  float controlSize_ = 1.0f;
  float hotbarScale_ = 1.0f;
};

// The round and iconic sprites the controls are drawn with, made once.
std::shared_ptr<Sprite> TouchSprite(const std::string& name);

}  // namespace bh::content
