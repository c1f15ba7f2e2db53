// Small builders for scene layouts: canvases, panels, labels and buttons.
// Positions are in reference pixels of a 1000-pixel short side (the canvas
// scaler follows the screen).
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::content {

struct Anchor {
  Vector2 min{0.5f, 0.5f};
  Vector2 max{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  static Anchor Centre() { return {}; }
  static Anchor Fill() { return {{0, 0}, {1, 1}, {0.5f, 0.5f}}; }
  static Anchor Top() { return {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}}; }
  static Anchor Bottom() { return {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}}; }
  static Anchor TopLeft() { return {{0, 1}, {0, 1}, {0, 1}}; }
  static Anchor BottomLeft() { return {{0, 0}, {0, 0}, {0, 0}}; }
};

RectTransform& AddRect(GameObject& o, Anchor a, Vector2 pos, Vector2 size);

// A root canvas with a scaler; UIScaleCorrection (sandbox) or the game's own
// scaling keeps it readable on every screen.
GameObject& MakeCanvas(Engine& e, const std::string& name, int sortingOrder = 0);

// A child object of `parent` with a rect.
GameObject& MakeChild(Engine& e, GameObject& parent, const std::string& name, Anchor a, Vector2 pos, Vector2 size);

// A plain coloured panel.
GameObject& MakePanel(Engine& e, GameObject& parent, const std::string& name, Anchor a, Vector2 pos, Vector2 size,
                      Color color);

Text& MakeLabel(Engine& e, GameObject& parent, const std::string& name, const std::string& text, Anchor a, Vector2 pos,
                Vector2 size, int fontSize = 28, Color color = Color::white(),
                TextAnchor align = TextAnchor::MiddleCenter);

// A label on a dark plate of its own, for text over a bright picture (sky,
// grass): the plate fits the words (or `width` reference pixels, for a text
// that changes), and the label sits inside it with a margin, so what lies
// around the letters is always the plate.
Text& MakePlateLabel(Engine& e, GameObject& parent, const std::string& name, const std::string& text, Anchor a,
                     Vector2 pos, int fontSize, Color color, float width = 0,
                     TextAnchor align = TextAnchor::MiddleCenter);

// A button with a label; returns the button (its label is the child "Label").
Button& MakeButton(Engine& e, GameObject& parent, const std::string& name, const std::string& label, Anchor a,
                   Vector2 pos, Vector2 size, std::function<void()> onClick, int fontSize = 28);

// The action with the interface click in front of it (MakeButton wraps its
// own; buttons whose action is set later use this).
std::function<void()> WithClick(std::function<void()> action);

// The label text of a button made by MakeButton.
Text* ButtonLabel(Button& b);

}  // namespace bh::content
