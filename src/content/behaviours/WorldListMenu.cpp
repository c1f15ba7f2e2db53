/*
 * Shows the stored worlds page by page and lets the player create, rename, delete or open them.
 * Refresh reads the list again, sorts it and fills the rows, and EntryOf turns a visible row into
 * its entry. ShowRename and AskDelete keep the chosen entry's index in selected_ until the
 * matching confirm method uses it, and ClosePanels resets it. After a successful change the
 * confirm methods close the panels and refresh; after a failure the panel stays open with the
 * reason in the status text.
 */
#include "content/behaviours/WorldListMenu.h"

#include <algorithm>

#include "content/behaviours/SandboxLaunch.h"
#include "world/save/TopDownMap.h"
#include "world/save/WorldSaveFile.h"

namespace bh::content {

namespace {

void Show(const Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.get()) g->SetActive(on);
}

}  // namespace

// A negative seed counts as unknown, and a last-played time of zero or less as never played. Other
// times are taken as seconds since the epoch and shown in the local time zone.
std::string WorldListMenu::Details(const worlds::WorldEntry& w) {
  std::string seed = w.seed >= 0 ? "Seed " + worlds::SeedShown(w.seed, w.seedText) : "Seed unknown";
  if (w.lastPlayed <= 0) return seed + "   \u00B7   Never played";
  std::time_t t = static_cast<std::time_t>(w.lastPlayed);
  std::tm local{};
  localtime_r(&t, &local);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
  return seed + "   \u00B7   Played " + when;
}

// Returns null for a world without a save, a file that does not load, or a missing or empty map,
// and Refresh then tints the square dark. Refresh calls this for each filled row, so turning a
// page loads and draws those maps again.
std::shared_ptr<Sprite> WorldListMenu::Picture(const worlds::WorldEntry& w) {
  if (!w.saved) return nullptr;
  auto loaded = save::LoadWorldFile(w.saveFile());
  if (loaded.status != save::LoadStatus::Loaded || !loaded.data || !loaded.data->map) return nullptr;
  const WorldMap& map = *loaded.data->map;
  if (map.x <= 0 || map.y <= 0 || map.z <= 0) return nullptr;
  save::RgbImage img = save::RenderTopDown(map);
  auto tex = std::make_shared<Texture>();
  tex->name = "map:" + w.id;
  tex->width = img.width;
  tex->height = img.height;
  tex->pixels.resize(size_t(img.width) * size_t(img.height));
  for (int z = 0; z < img.height; ++z)
    for (int x = 0; x < img.width; ++x) {
      // Three bytes a pixel, row by row: in an image 10 wide, x = 3 and z = 2 start at byte 69 and
      // fill texture pixel 23.
      const uint8_t* p = &img.rgb[(size_t(z) * size_t(img.width) + size_t(x)) * 3];
      tex->pixels[size_t(z) * size_t(img.width) + size_t(x)] = {p[0], p[1], p[2], 255};
    }
  tex->version = 1;
  auto sprite = std::make_shared<Sprite>();
  sprite->name = tex->name;
  sprite->texture = tex;
  return sprite;
}

void WorldListMenu::Start() { Refresh(); }

void WorldListMenu::Update() {
  InputState& in = gameObject().engine().input;
  // Escape undoes one layer per press: the on-screen keyboard first, then an open panel, then the
  // menu itself. Without the return, one press would go on to close the panel as well.
  if (in.GetKeyDown(KeyCode::Escape) && KeyboardOpen()) {
    CloseKeyboard();
    return;
  }
  if (in.GetKeyDown(KeyCode::Escape)) {
    const bool panelOpen = (createPanel && createPanel->activeSelf()) || (renamePanel && renamePanel->activeSelf()) ||
                           (deletePanel && deletePanel->activeSelf());
    if (panelOpen)
      ClosePanels();
    else
      Back();
    return;
  }
  // Return is the focused button's (each panel's keys start on its
  // confirm button, the list's on the world played last).
  const bool panelOpen = (createPanel && createPanel->activeSelf()) || (renamePanel && renamePanel->activeSelf()) ||
                         (deletePanel && deletePanel->activeSelf());
  // The list's keys should be on exactly when no panel is open. Equal values mean they are in the
  // wrong state, so they are switched only on a change.
  if (listKeys && listKeys->enabled() == panelOpen) listKeys->SetEnabled(!panelOpen);
}

void WorldListMenu::Refresh() {
  entries_ = worlds::List(gameObject().engine().dataPath());
  // Refresh runs after each change and page turn, so logged_ remembers the problems already
  // reported and each text is logged once.
  for (const worlds::WorldEntry& w : entries_)
    if (!w.infoProblem.empty() && logged_.insert(w.infoProblem).second)
      gameObject().engine().log.Error("Worlds: " + w.infoProblem);
  // The most recently played first; never-played worlds by their number.
  std::stable_sort(entries_.begin(), entries_.end(), [](const worlds::WorldEntry& a, const worlds::WorldEntry& b) {
    // Strictly greater, as the sort requires. Worlds with equal times keep the order worlds::List
    // gave them.
    return a.lastPlayed > b.lastPlayed;
  });
  // At least one, so that a menu without rows does not divide by zero below.
  const int perPage = std::max<int>(1, int(rows.size()));
  // Rounds up: 7 worlds on 3 rows make (7 + 2) / 3 = 3 pages. An empty list still counts as one
  // page.
  const int pages = std::max(1, (int(entries_.size()) + perPage - 1) / perPage);
  // Deleting the only world on the last page leaves page_ one too high, and this brings it back.
  page_ = std::clamp(page_, 0, pages - 1);
  for (int i = 0; i < int(rows.size()); ++i) {
    Row& r = rows[size_t(i)];
    const worlds::WorldEntry* w = EntryOf(i);
    Show(r.root, w != nullptr);
    if (!w) continue;
    if (r.name) r.name->text = w->name;
    if (r.details) r.details->text = Details(*w);
    if (r.picture) {
      auto pic = Picture(*w);
      r.picture->sprite = pic;
      // An ungenerated world shows an empty dark square.
      r.picture->color = pic ? Color::white() : Color{0.2f, 0.22f, 0.25f, 1};
    }
  }
  // What the typed seed becomes, while the player types it.
  if (seedEcho) {
    const bool creating = createPanel && createPanel->activeSelf();
    seedEcho->text = creating && seedField ? worlds::SeedEcho(seedField->value) : "";
  }
  Show(emptyNote, entries_.empty());
  Show(pageButtons, pages > 1);
  if (pageLabel) pageLabel->text = pages > 1 ? std::to_string(page_ + 1) + " / " + std::to_string(pages) : "";
}

// With 4 rows, row 1 of page 2 (counted from 0) is entry 9. The pointer leads into entries_, so it
// must not be kept across a Refresh, which replaces the list. Rows past the end of the list give
// null.
worlds::WorldEntry* WorldListMenu::EntryOf(int row) {
  const size_t i = size_t(page_) * rows.size() + size_t(row);
  return row >= 0 && row < int(rows.size()) && i < entries_.size() ? &entries_[i] : nullptr;
}

void WorldListMenu::ShowCreate() {
  ClosePanels();
  if (nameField) {
    nameField->value = "";
    nameField->Focus();
  }
  if (seedField) seedField->value = "";
  Show(createPanel, true);
}

void WorldListMenu::DrawSeed() {
  if (seedField) seedField->value = std::to_string(ContentRandom().Range(0, 100000));
}

void WorldListMenu::DrawName() {
  // Both arrays must keep as many words as the ranges below draw from, 8 each, which makes 64
  // possible names.
  static const char* const first[] = {"Maple", "Stone", "Willow", "Amber", "Misty", "Copper", "Silver", "Cedar"};
  static const char* const second[] = {"Hollow", "Ridge", "Vale", "Meadow", "Bay", "Hills", "Grove", "Reach"};
  std::string name = std::string(first[SharedRandom().Range(0, 8)]) + " " + second[SharedRandom().Range(0, 8)];
  // The same action serves both panels: the name goes to the rename field while that panel is
  // shown, otherwise to the create field.
  TextField* f = renamePanel && renamePanel->activeSelf() ? renameField.get() : nameField.get();
  if (f) f->value = name;
}

void WorldListMenu::ConfirmCreate() {
  const std::string name = nameField ? nameField->value : "";
  const std::string typed = seedField ? seedField->value : "";
  std::optional<int> seed = worlds::SeedFromText(typed);
  // No seed typed: one is drawn now, so the list can show it from the start.
  if (!seed) seed = ContentRandom().Range(0, 100000);
  std::string error;
  // The typed text goes along with the number, so the list can show the seed as the player wrote
  // it.
  auto made = worlds::Create(gameObject().engine().dataPath(), name, *seed, error, typed);
  // Returns before ClosePanels, which would clear the message just set.
  if (!made) {
    if (status) status->text = "Could not create the world: " + error;
    gameObject().engine().log.Error("world list: " + error);
    return;
  }
  ClosePanels();
  gameObject().engine().log.Info("world list: created '" + made->name + "' with seed " +
                                 worlds::SeedShown(*seed, made->seedText));
  Refresh();
}

void WorldListMenu::Open(int row) {
  worlds::WorldEntry* w = EntryOf(row);
  if (!w) return;
  std::string error;
  // A failure here is only logged, and the world opens all the same.
  if (!worlds::MarkPlayed(*w, static_cast<int64_t>(clock()), error))
    gameObject().engine().log.Error("world list: " + error);
  SandboxLaunch launch;
  launch.worldId = w->id;
  // A world with a save passes -1 here, and one not yet saved passes the seed from its list entry.
  launch.chosenSeed = w->saved ? -1 : w->seed;
  gameObject().engine().log.Info("world list: opening '" + w->name + "'");
  gameObject().engine().LoadScene("World", launch);
}

void WorldListMenu::ShowRename(int row) {
  worlds::WorldEntry* w = EntryOf(row);
  if (!w) return;
  ClosePanels();
  // Set after ClosePanels, which resets it to -1. It is an index into the whole list, not a row:
  // row 2 of page 1 with 4 rows is 6.
  selected_ = int(w - entries_.data());
  if (renameField) {
    renameField->value = w->name;
    renameField->Focus();
  }
  Show(renamePanel, true);
}

void WorldListMenu::ConfirmRename() {
  if (selected_ < 0 || selected_ >= int(entries_.size())) return;
  std::string error;
  if (!worlds::Rename(entries_[size_t(selected_)], renameField ? renameField->value : "", error)) {
    if (status) status->text = "Could not rename the world: " + error;
    return;
  }
  ClosePanels();
  Refresh();
}

void WorldListMenu::AskDelete(int row) {
  worlds::WorldEntry* w = EntryOf(row);
  if (!w) return;
  ClosePanels();
  selected_ = int(w - entries_.data());
  if (deleteQuestion) deleteQuestion->text = "Delete \u201C" + w->name + "\u201D? It cannot be brought back.";
  Show(deletePanel, true);
}

void WorldListMenu::ConfirmDelete() {
  // Covers a confirm that arrives with no world chosen, when selected_ is -1.
  if (selected_ < 0 || selected_ >= int(entries_.size())) return;
  const worlds::WorldEntry w = entries_[size_t(selected_)];
  std::string error;
  if (!worlds::Delete(gameObject().engine().dataPath(), w, error)) {
    if (status) status->text = "Could not delete the world: " + error;
    gameObject().engine().log.Error("world list: " + error);
    return;
  }
  gameObject().engine().log.Info("world list: deleted '" + w.name + "'");
  ClosePanels();
  Refresh();
}

void WorldListMenu::OpenKeyboard(TextField* field) {
  if (!field || !keyboardPanel) return;
  field->Focus();
  keyboardField_ = field;
  // The panel's own keys are looked up on the field's direct parent. They are switched off while
  // the keyboard is up, and keyboardUnder_ remembers them for CloseKeyboard.
  if (Transform* panel = field->transform().parent())
    if (auto* keys = panel->gameObject().GetComponent<MenuKeys>()) {
      keyboardUnder_ = keys;
      keys->SetEnabled(false);
    }
  keyboardPanel->SetActive(true);
  ShowKeyboardText();
}

void WorldListMenu::KeyboardType(const std::string& key) {
  TextField* f = keyboardField_.get();
  if (!f) return;
  std::string typed = key;
  // The keys send capitals, and a letter stays one only at the start or after a space: M, A, P
  // gives "Map".
  if (typed.size() == 1 && typed[0] >= 'A' && typed[0] <= 'Z' && !f->value.empty() && f->value.back() != ' ')
    typed[0] = char(typed[0] - 'A' + 'a');
  f->Type(typed);
  ShowKeyboardText();
}

// ClosePanels calls this even when no keyboard is up, so each step checks for null. The two
// references are cleared last because restoring the keys and the focus needs them.
void WorldListMenu::CloseKeyboard() {
  if (keyboardPanel) keyboardPanel->SetActive(false);
  if (keyboardUnder_) {
    keyboardUnder_->SetEnabled(true);
    // Back on the field the keys typed into.
    if (keyboardField_) keyboardUnder_->FocusOn(keyboardField_->gameObject().GetComponent<Button>());
  }
  keyboardUnder_ = nullptr;
  keyboardField_ = nullptr;
}

void WorldListMenu::ShowKeyboardText() {
  // The underscore is a cursor in the preview only, and the field's value stays without it.
  if (keyboardPreview && keyboardField_) keyboardPreview->text = keyboardField_->value + "_";
}

// Also resets the selection and the status text, so callers run it before they set either.
void WorldListMenu::ClosePanels() {
  CloseKeyboard();
  Show(createPanel, false);
  Show(renamePanel, false);
  Show(deletePanel, false);
  selected_ = -1;
  if (status) status->text = "";
}

void WorldListMenu::NextPage(int step) {
  // May step outside the list for a moment: from page 0 a step of -1 gives -1, which Refresh
  // clamps back to 0.
  page_ += step;
  Refresh();
}

void WorldListMenu::Back() { gameObject().engine().LoadScene(backScene); }

}  // namespace bh::content
