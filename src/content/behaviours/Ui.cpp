/*
 * Builds interface objects from small parts that stack on each other. MakeChild creates an object,
 * parents it and gives it a rect. MakePanel and MakeLabel add an image or a text to such a child,
 * and the plate label and the button combine the two. Callers get back a reference to the part
 * they are likely to change.
 */
#include "content/behaviours/Ui.h"

#include "content/assets/GameAssets.h"
#include "content/behaviours/CampaignAudio.h"

namespace bh::content {

RectTransform& AddRect(GameObject& o, Anchor a, Vector2 pos, Vector2 size) {
  auto* rt = o.GetComponent<RectTransform>();
  // An object that already has a rect keeps it, so a second call lays the same object out anew.
  if (!rt) rt = &o.AddComponent<RectTransform>();
  rt->anchorMin = a.min;
  rt->anchorMax = a.max;
  rt->pivot = a.pivot;
  rt->SetAnchoredPosition(pos);
  rt->sizeDelta = size;
  return *rt;
}

GameObject& MakeCanvas(Engine& e, const std::string& name, int sortingOrder) {
  GameObject& c = e.CreateObject(name);
  c.AddComponent<Canvas>().sortingOrder = sortingOrder;
  c.AddComponent<CanvasScaler>();
  AddRect(c, Anchor::Fill(), {0, 0}, {0, 0});
  return c;
}

GameObject& MakeChild(Engine& e, GameObject& parent, const std::string& name, Anchor a, Vector2 pos, Vector2 size) {
  GameObject& o = e.CreateObject(name);
  o.transform().SetParent(&parent.transform(), false);
  AddRect(o, a, pos, size);
  return o;
}

GameObject& MakePanel(Engine& e, GameObject& parent, const std::string& name, Anchor a, Vector2 pos, Vector2 size,
                      Color color) {
  GameObject& o = MakeChild(e, parent, name, a, pos, size);
  auto& img = o.AddComponent<Image>();
  img.sprite = assets::WhiteSprite();
  img.color = color;
  return o;
}

Text& MakeLabel(Engine& e, GameObject& parent, const std::string& name, const std::string& text, Anchor a, Vector2 pos,
                Vector2 size, int fontSize, Color color, TextAnchor align) {
  GameObject& o = MakeChild(e, parent, name, a, pos, size);
  auto& t = o.AddComponent<Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = color;
  t.alignment = align;
  return t;
}

// The label is a direct child of its plate, and ViewSettings relies on that when it hides the
// plate through the label's parent.
Text& MakePlateLabel(Engine& e, GameObject& parent, const std::string& name, const std::string& text, Anchor a,
                     Vector2 pos, int fontSize, Color color, float width, TextAnchor align) {
  if (width <= 0) {
    size_t chars = 0;
    // Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte
    // letter counts once.
    for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
    // A little wider than the font's widest run of average letters.
    width = float(chars) * float(fontSize) * 0.58f;
  }
  const Vector2 margin{28, 14};
  // Ten characters at size 28 give a width of 162.4, and with the margins a plate of 218.4 by
  // 64.4.
  GameObject& plate =
      MakePanel(e, parent, name + "Plate", a, pos, {width + 2 * margin.x, float(fontSize) * 1.3f + 2 * margin.y},
                {0.03f, 0.04f, 0.08f, 0.78f});
  return MakeLabel(e, plate, name, text, Anchor::Fill(), {0, 0}, {-2 * margin.x, -2 * margin.y}, fontSize, color,
                   align);
}

Button& MakeButton(Engine& e, GameObject& parent, const std::string& name, const std::string& label, Anchor a,
                   Vector2 pos, Vector2 size, std::function<void()> onClick, int fontSize) {
  GameObject& o = MakePanel(e, parent, name, a, pos, size, {0.13f, 0.15f, 0.22f, 0.88f});
  auto& b = o.AddComponent<Button>();
  // An empty action stays empty, since wrapping it would make the click call an empty function,
  // which throws.
  b.onClick = onClick ? WithClick(std::move(onClick)) : nullptr;
  // Inset from the edges, so what lies just around the label is the button.
  MakeLabel(e, o, "Label", label, Anchor::Fill(), {0, 0}, {-20, -16}, fontSize, {1.0f, 0.95f, 0.8f, 1});
  return b;
}

std::function<void()> WithClick(std::function<void()> action) {
  return [action = std::move(action)] {
    CampaignAudio::Play("click");
    action();
  };
}

// Finds the text by the child name MakeButton gives it, and returns null when there is no such
// child or it carries no Text.
Text* ButtonLabel(Button& b) {
  Transform* t = b.transform().Find("Label");
  return t ? t->gameObject().GetComponent<Text>() : nullptr;
}

}  // namespace bh::content
