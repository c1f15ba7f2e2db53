/*
 * Builds the options overlay as widgets plus a table describing them. Small helpers make one
 * control each and append a matching Row to the menu's rows, so the table grows in the order the
 * controls are created. Switch and binding buttons call back into the menu with their row's index,
 * while tabs, Back and the reset button call a menu method directly. Page numbers tie the tabs,
 * the pages and the rows together and have to agree in all three places. The canvas is hidden once
 * the whole tree stands.
 */
#include "content/scenes/OptionsScreen.h"

#include "content/behaviours/Ui.h"
#include "content/scenes/SceneCommon.h"
#include "platform/services/SettingsService.h"

namespace bh::content {

namespace {

const Color kCard{0.1f, 0.12f, 0.19f, 0.97f};
const Color kGold{1, 0.88f, 0.45f, 1};
const Color kLabel{1.0f, 0.95f, 0.85f, 1};
const Color kTrack{0.05f, 0.06f, 0.1f, 1};
// Shared by the slider fills and the stripe along the card's top edge, so a change shows in both.
const Color kFill{0.95f, 0.68f, 0.28f, 1};

using Row = OptionsMenu::Row;

// A row's panel with its name on the left; the control goes on the right.
GameObject& RowPanel(Engine& e, GameObject& page, OptionsMenu& m, const std::string& name, const std::string& label,
                     Vector2 pos, float width, Row& row) {
  GameObject& panel = MakePanel(e, page, name, Anchor::Top(), pos, {width, 48}, m.rowColor);
  // Written into the caller's Row, which is still a local; the caller has to push it after this
  // call or the stored copy lacks its background.
  row.background = panel.GetComponent<Image>();
  // Anchored to the panel's left edge over its full height, hence the zero height. The width is
  // 45% of the row: 360 on an 800 wide row, about 178 on a binding's 395.
  MakeLabel(e, panel, "Name", label, {{0, 0}, {0, 1}, {0, 0.5f}}, {22, 0}, {width * 0.45f, 0}, 25, kLabel,
            TextAnchor::MiddleLeft);
  return panel;
}

// Makes the track, fill, knob and number, and leaves references to them in the row beside the
// range and step. No callback is attached here, unlike a switch, so the row is the menu's only
// link to these parts.
void AddSlider(Engine& e, GameObject& page, OptionsMenu& m, const char* key, const std::string& label, double min,
               double max, double step, int decimals, const std::string& unit, float y, int pageIndex = 0) {
  Row row;
  row.page = pageIndex;
  row.kind = Row::Kind::Slider;
  row.key = key;
  row.min = min;
  row.max = max;
  row.step = step;
  row.decimals = decimals;
  row.unit = unit;
  GameObject& panel = RowPanel(e, page, m, key, label, {0, y}, 800, row);
  GameObject& track = MakePanel(e, panel, "Track", Anchor::Centre(), {90, 0}, {330, 10}, kTrack);
  row.track = track.GetComponent<RectTransform>();
  // Anchored and pivoted on the track's left edge, so a growing width extends it to the right; it
  // starts at zero width.
  GameObject& fill = MakePanel(e, track, "Fill", {{0, 0}, {0, 1}, {0, 0.5f}}, {0, 0}, {0, 0}, kFill);
  row.fill = fill.GetComponent<RectTransform>();
  GameObject& knob = MakePanel(e, track, "Knob", Anchor::Centre(), {0, 0}, {18, 30}, {1, 0.96f, 0.88f, 1});
  row.knob = knob.GetComponent<RectTransform>();
  row.value = &MakeLabel(e, panel, "Value", "", {{1, 0}, {1, 1}, {1, 0.5f}}, {-22, 0}, {120, 0}, 25, kGold,
                         TextAnchor::MiddleRight);
  // The row is copied in, so this comes last, when all its references are set.
  m.rows.push_back(row);
}

void AddSwitch(Engine& e, GameObject& page, OptionsMenu& m, const char* key, const std::string& label, float y,
               int pageIndex = 0) {
  Row row;
  row.page = pageIndex;
  row.kind = Row::Kind::Switch;
  row.key = key;
  GameObject& panel = RowPanel(e, page, m, key, label, {0, y}, 800, row);
  // Taken before the push, so it is the position this row is about to get; nothing may be pushed
  // in between. V-sync follows four tabs and five sliders and gets 9. Reordering or removing rows
  // later would make the buttons activate the wrong one.
  const int index = int(m.rows.size());
  Ref<OptionsMenu> menu(&m);
  row.button =
      &MakeButton(e, panel, "Switch", "On", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}}, {-12, 0}, {140, 38}, [menu, index] {
        if (menu) menu->Activate(index);
      });
  // The button's own caption doubles as the row's value text.
  row.value = ButtonLabel(*row.button);
  m.rows.push_back(row);
}

// A binding row carries an action instead of a setting key, and its page is fixed at 1, the
// controls page. The index is captured before the push, as for a switch.
void AddBind(Engine& e, GameObject& page, OptionsMenu& m, InputAction a, Vector2 pos) {
  Row row;
  row.kind = Row::Kind::Bind;
  row.page = 1;
  row.action = a;
  GameObject& panel = RowPanel(e, page, m, InfoOf(a).name, InfoOf(a).label, pos, 395, row);
  const int index = int(m.rows.size());
  Ref<OptionsMenu> menu(&m);
  row.button = &MakeButton(
      e, panel, "Key", "", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}}, {-8, 0}, {180, 38},
      [menu, index] {
        if (menu) menu->Activate(index);
      },
      24);
  row.value = ButtonLabel(*row.button);
  m.rows.push_back(row);
}

Button& AddAction(Engine& e, GameObject& parent, OptionsMenu& m, const std::string& name, const std::string& label,
                  Anchor a, Vector2 pos, Vector2 size, std::function<void()> onClick) {
  Button& b = MakeButton(e, parent, name, label, a, pos, size, std::move(onClick), 28);
  Row row;
  row.kind = Row::Kind::Action;
  // Not a page index: the buttons made here are children of the card itself, outside the pages.
  row.page = -1;
  row.button = &b;
  row.background = b.gameObject().GetComponent<Image>();
  m.rows.push_back(row);
  return b;
}

}  // namespace

OptionsMenu& BuildOptionsScreen(Engine& e) {
  // The menu lives on an object of its own, outside the canvas, so hiding the canvas does not
  // deactivate the menu that has to show it again.
  GameObject& holder = e.CreateObject("OptionsControl");
  auto& m = holder.AddComponent<OptionsMenu>();
  Ref<OptionsMenu> menu(&m);

  GameObject& canvas = MakeScreenCanvas(e, "OptionsCanvas");
  canvas.GetComponent<Canvas>()->sortingOrder = 50;
  m.root = &canvas;
  // The dim backdrop also keeps presses off what lies under the screen.
  GameObject& screen =
      MakePanel(e, canvas, "OptionsScreen", Anchor::Fill(), {0, 0}, {0, 0}, {0.02f, 0.03f, 0.07f, 0.74f});
  GameObject& card = MakePanel(e, screen, "Card", Anchor::Centre(), {0, 4}, {860, 700}, kCard);
  // Stretched between the card's top corners: zero width here means the card's full width.
  MakePanel(e, card, "Stripe", {{0, 1}, {1, 1}, {0.5f, 1}}, {0, 0}, {0, 6}, kFill);
  // Created before the title so that it draws beneath it, shifted 3 right and 3 down.
  MakeLabel(e, card, "TitleShadow", "Options", Anchor::Top(), {3, -15}, {600, 64}, 50, {0, 0, 0, 0.6f});
  MakeLabel(e, card, "Title", "Options", Anchor::Top(), {0, -12}, {600, 64}, 50, kGold);

  // The tabs and the back button are rows too, so the keys reach them.
  Button& general = AddAction(e, card, m, "GeneralTab", "General", Anchor::Top(), {-318, -84}, {200, 46}, [menu] {
    if (menu) menu->ShowPage(0);
  });
  Button& controls = AddAction(e, card, m, "ControlsTab", "Controls", Anchor::Top(), {-106, -84}, {200, 46}, [menu] {
    if (menu) menu->ShowPage(1);
  });
  Button& access = AddAction(e, card, m, "AccessTab", "Accessibility", Anchor::Top(), {106, -84}, {200, 46}, [menu] {
    if (menu) menu->ShowPage(2);
  });
  Button& world = AddAction(e, card, m, "WorldTab", "World", Anchor::Top(), {318, -84}, {200, 46}, [menu] {
    if (menu) menu->ShowPage(3);
  });
  // Same order as the numbers given to ShowPage above and as the pages list below: general 0,
  // controls 1, accessibility 2, world 3.
  m.tabs = {&general, &controls, &access, &world};

  GameObject& generalPage = MakeChild(e, card, "GeneralPage", Anchor::Fill(), {0, 0}, {0, 0});
  float y = -146;
  // Hands out the current row position, then steps down by 56, which leaves 8 between rows 48
  // high: -146, -202, -258. It captures y by reference, so setting y back to -146 restarts it for
  // another page.
  auto next = [&] {
    float at = y;
    y -= 56;
    return at;
  };
  AddSlider(e, generalPage, m, setting::kLookSensitivity, "Look sensitivity", 0.1, 5, 0.1, 1, "x", next());
  AddSlider(e, generalPage, m, setting::kFieldOfView, "Field of view", 50, 110, 5, 0, "\u00B0", next());
  AddSlider(e, generalPage, m, setting::kMasterVolume, "Master volume", 0, 100, 5, 0, "%", next());
  AddSlider(e, generalPage, m, setting::kMusicVolume, "Music", 0, 100, 5, 0, "%", next());
  AddSlider(e, generalPage, m, setting::kEffectsVolume, "Sound effects", 0, 100, 5, 0, "%", next());
  AddSwitch(e, generalPage, m, setting::kVsync, "V-sync", next());
  AddSwitch(e, generalPage, m, setting::kShowFps, "Frame rate counter", next());

  GameObject& controlsPage = MakeChild(e, card, "ControlsPage", Anchor::Fill(), {0, 0}, {0, 0});
  const auto& actions = InputActions();
  // Two columns of bindings, and the reset button in the slot after the
  // last one (a new action just takes the next slot).
  const int slots = int(actions.size()) + 1;
  // Rounded up, so an odd slot goes to the left column. With 17 actions there are 18 slots and 9 a
  // column: slot 8 ends the left one at -554, slot 9 starts the right one at -146.
  const int perColumn = (slots + 1) / 2;
  auto slotAt = [&](int i) {
    // Rows a little closer than the other pages', so nine a column fit.
    return Vector2{i < perColumn ? -203.0f : 203.0f, -146.0f - 51.0f * float(i % perColumn)};
  };
  for (int i = 0; i < int(actions.size()); ++i) AddBind(e, controlsPage, m, actions[size_t(i)].action, slotAt(i));
  // Reading and reaching: the interface's size, solid panels behind text,
  // and the size of the touch controls.
  GameObject& accessPage = MakeChild(e, card, "AccessPage", Anchor::Fill(), {0, 0}, {0, 0});
  y = -146;
  AddSlider(e, accessPage, m, setting::kUiScale, "Interface size", 75, 200, 5, 0, "%", next(), 2);
  AddSwitch(e, accessPage, m, setting::kHighContrast, "High contrast", next(), 2);
  AddSlider(e, accessPage, m, setting::kTouchControlSize, "Touch controls size", 75, 150, 5, 0, "%", next(), 2);
  // After three rows y already holds the next free position, -314, so the note lands at -324.
  MakeLabel(e, accessPage, "TouchNote", "The touch controls take their new size on the next screen.", Anchor::Top(),
            {0, y - 10}, {800, 34}, 22, kLabel);
  m.pages = {&generalPage, &controlsPage, &accessPage};
  {
    // Adds its row by hand because AddAction would mark it as page -1, and this button belongs to
    // the controls page.
    Button& reset = MakeButton(e, controlsPage, "ResetControls", "Reset to defaults", Anchor::Top(),
                               slotAt(int(actions.size())), {395, 48}, [menu] {
                                 if (menu) menu->ResetControls();
                               });
    Row row;
    row.kind = Row::Kind::Action;
    row.page = 1;
    row.button = &reset;
    row.background = reset.gameObject().GetComponent<Image>();
    m.rows.push_back(row);
  }
  // The sandbox's view and its day.
  GameObject& worldPage = MakeChild(e, card, "WorldPage", Anchor::Fill(), {0, 0}, {0, 0});
  y = -146;
  AddSlider(e, worldPage, m, setting::kRenderDistance, "Render distance", 4, 16, 1, 0, " chunks", next(), 3);
  AddSwitch(e, worldPage, m, setting::kDistanceFog, "Distance fog", next(), 3);
  AddSwitch(e, worldPage, m, setting::kCaveDarkness, "Dark caves and a lantern", next(), 3);
  AddSwitch(e, worldPage, m, setting::kDayCycle, "Day and night", next(), 3);
  AddSlider(e, worldPage, m, setting::kDayLength, "Length of a day", 1, 240, 1, 0, " min", next(), 3);
  // Appended fourth, which gives it index 3, the number its tab and its rows use.
  m.pages.push_back(&worldPage);

  AddAction(e, card, m, "Back", "Back", Anchor::Bottom(), {0, 20}, {260, 50}, [menu] {
    if (menu) menu->Close();
  });
  m.hint = &MakeLabel(e, card, "Hint", "", Anchor::Bottom(), {0, 84}, {840, 28}, 20, {1, 1, 1, 0.7f});

  // Only the canvas is switched off; the caller can still set up the returned menu, as the sandbox
  // does with closeWith and onClose, before opening it.
  canvas.SetActive(false);
  return m;
}

}  // namespace bh::content
