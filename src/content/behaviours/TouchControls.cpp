#include "content/behaviours/TouchControls.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "content/behaviours/Ui.h"
#include "platform/services/SettingsService.h"

namespace bh::content {

namespace {

// ---- sprites drawn from distance functions ------------------------------------------
// Shapes are described in a -1..1 square (y up) by their signed distance;
// coverage over about one texel gives smooth edges at any scale.
using Shape = std::function<float(Vector2)>;

float Segment(Vector2 p, Vector2 a, Vector2 b, float radius) {
  Vector2 pa = p - a, ba = b - a;
  float h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, 1.0f);
  return (pa - ba * h).magnitude() - radius;
}

float Box(Vector2 p, Vector2 centre, Vector2 half, float round) {
  Vector2 d{std::fabs(p.x - centre.x) - half.x + round, std::fabs(p.y - centre.y) - half.y + round};
  Vector2 outside{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
  return outside.magnitude() + std::min(std::max(d.x, d.y), 0.0f) - round;
}

// A convex polygon, corners counter-clockwise: inside where every edge says so.
float Convex(Vector2 p, const std::vector<Vector2>& corners) {
  float d = -1e9f;
  for (size_t i = 0; i < corners.size(); ++i) {
    Vector2 a = corners[i], b = corners[(i + 1) % corners.size()];
    Vector2 e = b - a;
    Vector2 n = Vector2{e.y, -e.x} / e.magnitude();  // outward for counter-clockwise corners
    d = std::max(d, (p - a).x * n.x + (p - a).y * n.y);
  }
  return d;
}

// An arc of a circle around `c`, from angle a0 to a1 (radians), drawn `width` thick.
float Arc(Vector2 p, Vector2 c, float r, float a0, float a1, float width) {
  Vector2 q = p - c;
  float a = std::atan2(q.y, q.x);
  if (a >= a0 && a <= a1) return std::fabs(q.magnitude() - r) - width;
  Vector2 e0 = c + Vector2{std::cos(a0), std::sin(a0)} * r, e1 = c + Vector2{std::cos(a1), std::sin(a1)} * r;
  return std::min((p - e0).magnitude(), (p - e1).magnitude()) - width;
}

const std::map<std::string, Shape>& Shapes() {
  static const std::map<std::string, Shape> shapes = {
      {"disc", [](Vector2 p) { return p.magnitude() - 0.97f; }},
      // A soft dark halo drawn under a control, so it reads on snow and sky alike.
      {"halo", [](Vector2 p) { return p.magnitude() - 1.0f; }},
      {"ring", [](Vector2 p) { return std::fabs(p.magnitude() - 0.93f) - 0.035f; }},
      {"jump",
       [](Vector2 p) {
         float head = Convex(p, {{-0.5f, 0.02f}, {0.5f, 0.02f}, {0.0f, 0.58f}});
         float stem = Box(p, {0, -0.28f}, {0.16f, 0.32f}, 0.04f);
         return std::min(head, stem);
       }},
      {"dig",
       [](Vector2 p) {
         // A pickaxe: the handle up to the right, the curved head across its top.
         float handle = Segment(p, {-0.6f, -0.6f}, {0.3f, 0.3f}, 0.1f);
         float head = Arc(p, {-0.32f, -0.32f}, 0.88f, 0.785f - 0.66f, 0.785f + 0.66f, 0.12f);
         return std::min(handle, head);
       }},
      {"place",
       [](Vector2 p) {
         // A block seen from above a corner.
         const float r = 0.6f;
         auto at = [&](float degrees) {
           float a = degrees * 3.14159265f / 180.0f;
           return Vector2{std::cos(a) * r, std::sin(a) * r};
         };
         float d = 1e9f;
         for (int i = 0; i < 6; ++i) d = std::min(d, Segment(p, at(30.0f + 60.0f * i), at(90.0f + 60.0f * i), 0.055f));
         for (float a : {30.0f, 150.0f, 270.0f}) d = std::min(d, Segment(p, {0, 0}, at(a), 0.055f));
         return d;
       }},
      {"fly",
       [](Vector2 p) {
         // Two chevrons pointing up: off the ground and higher.
         float d = 1e9f;
         for (float y : {-0.3f, 0.15f}) {
           d = std::min(d, Segment(p, {-0.5f, y - 0.25f}, {0.0f, y + 0.2f}, 0.1f));
           d = std::min(d, Segment(p, {0.0f, y + 0.2f}, {0.5f, y - 0.25f}, 0.1f));
         }
         return d;
       }},
      {"descend",
       [](Vector2 p) {
         // The jump arrow turned over.
         Vector2 q{p.x, -p.y};
         float head = Convex(q, {{-0.5f, 0.02f}, {0.5f, 0.02f}, {0.0f, 0.58f}});
         float stem = Box(q, {0, -0.28f}, {0.16f, 0.32f}, 0.04f);
         return std::min(head, stem);
       }},
      {"pause",
       [](Vector2 p) {
         return std::min(Box(p, {-0.22f, 0}, {0.11f, 0.42f}, 0.05f), Box(p, {0.22f, 0}, {0.11f, 0.42f}, 0.05f));
       }},
      {"inventory",
       [](Vector2 p) {
         float d = 1e9f;
         for (int i = -1; i <= 1; ++i)
           for (int j = -1; j <= 1; ++j) d = std::min(d, Box(p, {0.38f * i, 0.38f * j}, {0.14f, 0.14f}, 0.04f));
         return d;
       }},
  };
  return shapes;
}

std::shared_ptr<Sprite> Draw(const std::string& name, const Shape& shape, int size, float blur) {
  auto tex = std::make_shared<Texture>();
  tex->name = "touch-" + name;
  tex->width = tex->height = size;
  tex->nearestFilter = false;
  tex->pixels.resize(size_t(size) * size_t(size));
  const float texel = 2.0f / float(size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Vector2 p{(float(x) + 0.5f) * texel - 1.0f, (float(y) + 0.5f) * texel - 1.0f};
      // Coverage over about one texel keeps edges smooth at any size; a halo
      // fades out over a share of its radius instead.
      float cover = std::clamp(0.5f - shape(p) / (1.2f * texel), 0.0f, 1.0f);
      if (blur > 0) {
        float inside = std::clamp(-shape(p) / blur, 0.0f, 1.0f);
        cover = inside * inside;
      }
      // White, with the coverage in alpha: the widget's colour tints it.
      tex->pixels[size_t(y) * size_t(size) + size_t(x)] = {255, 255, 255, uint8_t(std::lround(cover * 255.0f))};
    }
  auto sprite = std::make_shared<Sprite>();
  sprite->name = tex->name;
  sprite->texture = tex;
  return sprite;
}

const char* IconName(TouchIcon icon) {
  switch (icon) {
    case TouchIcon::Jump:
      return "jump";
    case TouchIcon::Dig:
      return "dig";
    case TouchIcon::Place:
      return "place";
    case TouchIcon::Pause:
      return "pause";
    case TouchIcon::Inventory:
      return "inventory";
    case TouchIcon::Fly:
      return "fly";
    case TouchIcon::Descend:
      return "descend";
  }
  return "disc";
}

const Color kBack{0.04f, 0.06f, 0.09f, 0.38f};
const Color kHalo{0, 0, 0, 0.4f};
// Pressed, a button fills with its own colour.
Color Pressed(Color accent) { return {accent.r * 0.85f, accent.g * 0.85f, accent.b * 0.85f, 0.55f}; }

}  // namespace

std::shared_ptr<Sprite> TouchSprite(const std::string& name) {
  static std::map<std::string, std::shared_ptr<Sprite>> made;
  auto it = made.find(name);
  if (it != made.end()) return it->second;
  auto shape = Shapes().find(name);
  if (shape == Shapes().end()) return nullptr;
  // The round backs are drawn large; icons sit well inside them.
  const bool round = name == "disc" || name == "ring" || name == "halo";
  auto sprite = Draw(name, shape->second, round ? 256 : 128, name == "halo" ? 0.3f : 0.0f);
  made[name] = sprite;
  return sprite;
}

float TouchControls::Scale() const {
  if (canvas)
    if (auto* scaler = canvas->GetComponent<CanvasScaler>())
      return scaler->scaleFactor * gameObject().engine().screen.interfaceScale;
  return gameObject().engine().screen.interfaceScale;
}

bool TouchControls::Blocked() const {
  return std::any_of(blockers.begin(), blockers.end(),
                     [](const Ref<GameObject>& o) { return o && o->activeInHierarchy(); });
}

void TouchControls::Awake() { Build(); }

void TouchControls::Build() {
  if (built_ || !canvas) return;
  built_ = true;
  Engine& e = gameObject().engine();
  // The player's size for the controls: each grows about its own place, and
  // its distance from its corner with it, so the gaps between them grow too.
  const float k =
      float(std::clamp(SettingsService::Of(e).GetNumber(setting::kTouchControlSize, 100), 75.0, 150.0) / 100.0);
  controlSize_ = k;
  stickRest = stickRest * k;
  stickRadius *= k;
  for (TouchButtonLayout& button : buttons) {
    button.offset = button.offset * k;
    button.size *= k;
  }
  GameObject& root = MakeChild(e, *canvas, "TouchControls", Anchor::Fill(), {0, 0}, {0, 0});
  root_ = &root;
  auto image = [&](GameObject& parent, const std::string& name, const char* sprite, Anchor a, Vector2 pos, float size,
                   Color color) -> Image& {
    GameObject& o = MakeChild(e, parent, name, a, pos, {size, size});
    auto& img = o.AddComponent<Image>();
    unpainted_.emplace_back(&img, sprite);
    img.color = color;
    img.raycastTarget = false;  // the input layer takes these fingers, not the interface
    return img;
  };
  auto at = [](Vector2 corner) { return Anchor{corner, corner, {0.5f, 0.5f}}; };
  if (stick) {
    Image& halo = image(root, "StickHalo", "halo", at({0, 0}), stickRest, stickRadius * 2.5f, kHalo);
    Image& base = image(root, "StickBase", "disc", at({0, 0}), stickRest, stickRadius * 2, kBack);
    image(base.gameObject(), "Rim", "ring", Anchor::Fill(), {0, 0}, 0, {1, 1, 1, 0.45f});
    Image& knob =
        image(base.gameObject(), "StickKnob", "disc", Anchor::Centre(), {0, 0}, stickRadius * 0.9f, {1, 1, 1, 0.5f});
    image(knob.gameObject(), "Rim", "ring", Anchor::Fill(), {0, 0}, 0, {1, 1, 1, 0.75f});
    stickHalo_ = &halo.gameObject();
    stickBase_ = &base.gameObject();
    stickKnob_ = &knob.gameObject();
  }
  for (const TouchButtonLayout& button : buttons) {
    image(root, button.name + "Halo", "halo", at(button.corner), button.offset, button.size * 1.25f, kHalo);
    Image& back = image(root, button.name, "disc", at(button.corner), button.offset, button.size, kBack);
    GameObject& b = back.gameObject();
    image(b, "Rim", "ring", Anchor::Fill(), {0, 0}, 0, {button.accent.r, button.accent.g, button.accent.b, 0.6f});
    bool labelled = !button.label.empty();
    Color ink{button.accent.r, button.accent.g, button.accent.b, 0.95f};
    image(b, "Icon", IconName(button.icon), Anchor::Centre(), {0, labelled ? button.size * 0.08f : 0.0f},
          button.size * (labelled ? 0.44f : 0.5f), ink);
    if (labelled)
      MakeLabel(e, b, "Label", button.label, Anchor::Centre(), {0, -button.size * 0.27f},
                {button.size, button.size * 0.2f}, std::max(12, int(button.size * 0.12f)), {1, 1, 1, 0.85f});
    widgets_.push_back({&b, &back, kBack, Pressed(button.accent)});
  }
  root.SetActive(false);
}

void TouchControls::LateUpdate() {
  Build();
  Engine& e = gameObject().engine();
  InputState& in = e.input;
  const bool blocked = Blocked();
  const bool touching = in.lastDevice == InputDevice::Touch;
  const bool show = touching && !blocked;
  if (show && !unpainted_.empty()) {
    for (auto& [img, sprite] : unpainted_)
      if (img) img->sprite = TouchSprite(sprite);
    unpainted_.clear();
  }
  if (root_ && root_->activeSelf() != show) root_->SetActive(show);
  // The hotbar follows the input, not the menus: it stays as large under a
  // pause menu as in play, so it does not jump while the player pauses.
  const float hotbarScale = touching ? hotbarTouchScale * controlSize_ : 1.0f;
  if (fitHotbar && hotbarScale != hotbarScale_) {
    hotbarScale_ = hotbarScale;
    fitHotbar(hotbarScale);
  }
  if (touching == hintsShown_) {
    hintsShown_ = !touching;
    for (const Ref<GameObject>& hint : keyHints)
      if (hint) hint->SetActive(hintsShown_);
  }

  // The layout goes out every frame, so it follows the screen's size and the
  // canvas scale. It stays armed while hidden: the touch that shows the
  // controls already moves or presses.
  const float w = float(e.screen.width), h = float(e.screen.height), scale = Scale();
  TouchLayout layout;
  layout.active = !blocked;
  if (stick) {
    layout.stick = true;
    layout.stickArea = {0, 0, w * 0.45f, h};
    layout.stickRest = stickRest * scale;
    layout.stickRadius = stickRadius * scale;
  }
  if (look) {
    layout.look = true;
    layout.lookArea = {w * 0.45f, 0, w * 0.55f, h};
    layout.lookPerPixel = lookPerShortSide / std::max(1.0f, std::min(w, h));
  }
  // One layout button per widget, in order, so the readout's held flags
  // line up with the widgets (a widget gone takes no finger).
  for (size_t i = 0; i < widgets_.size() && i < buttons.size(); ++i) {
    const Widget& wd = widgets_[i];
    auto* rt = wd.object ? wd.object->GetComponent<RectTransform>() : nullptr;
    const TouchButtonLayout& button = buttons[i];
    if (!rt) {
      layout.buttons.push_back({{0, 0, 0, 0}, "", KeyCode::None, -1});
      continue;
    }
    // A little larger than drawn: thumbs land around a button, not on it.
    Rect r = rt->ScreenRect();
    const float grow = r.width * 0.1f;
    layout.buttons.push_back({{r.x - grow, r.y - grow, r.width + 2 * grow, r.height + 2 * grow},
                              button.button,
                              button.key,
                              button.mouseButton});
  }
  static const KeyCode digits[] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3, KeyCode::Alpha4, KeyCode::Alpha5,
                                   KeyCode::Alpha6, KeyCode::Alpha7, KeyCode::Alpha8, KeyCode::Alpha9};
  const Vector2 cell = hotbarCell * (hotbarScale_ * scale);
  for (size_t i = 0; i < hotbarSlots.size() && i < 9; ++i)
    if (hotbarSlots[i]) {
      const Rect icon = hotbarSlots[i]->ScreenRect();
      const Vector2 c{icon.x + icon.width / 2, icon.y + icon.height / 2};
      layout.buttons.push_back({{c.x - cell.x / 2, c.y - cell.y / 2, cell.x, cell.y}, "", digits[i], -1});
    }
  in.touchLayout = layout;

  if (!show) return;
  // What the fingers did, as the input layer read it before this frame.
  const TouchReadout& r = in.touchReadout;
  if (stickBase_ && stickKnob_) {
    Vector2 base = r.stickHeld ? r.stickBase / scale : stickRest;
    Vector2 knob = r.stickHeld ? (r.stickKnob - r.stickBase) / scale : Vector2{};
    if (float len = knob.magnitude(); len > stickRadius) knob = knob * (stickRadius / len);
    stickBase_->GetComponent<RectTransform>()->SetAnchoredPosition(base);
    if (stickHalo_) stickHalo_->GetComponent<RectTransform>()->SetAnchoredPosition(base);
    stickKnob_->GetComponent<RectTransform>()->SetAnchoredPosition(knob);
  }
  for (size_t i = 0; i < widgets_.size(); ++i) {
    bool held = i < r.buttonsHeld.size() && r.buttonsHeld[i];
    if (widgets_[i].back) widgets_[i].back->color = held ? widgets_[i].pressedColor : widgets_[i].backColor;
  }
}

void TouchControls::OnDisable() { gameObject().engine().input.touchLayout = {}; }

void TouchControls::OnDestroy() { gameObject().engine().input.touchLayout = {}; }

}  // namespace bh::content
