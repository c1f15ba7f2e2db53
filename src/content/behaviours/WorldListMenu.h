// The world list between the hub and the sandbox: one row per world with its
// picture, name, seed and last-played time, and the create, rename and delete
// panels. Opening a world tells the sandbox scene which folder (and, for a
// world never generated, which seed) to use, then loads it.
#pragma once

#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "content/behaviours/MenuKeys.h"
#include "content/behaviours/TextField.h"
#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "world/WorldList.h"

namespace bh::content {

class WorldListMenu : public Behaviour {
 public:
  const char* KindName() const override { return "WorldListMenu"; }

  struct Row {
    Ref<GameObject> root;
    Ref<Image> picture;
    Ref<Text> name, details;
  };
  std::vector<Row> rows;  // the visible rows, top first
  Ref<GameObject> createPanel, renamePanel, deletePanel, emptyNote, pageButtons;
  Ref<TextField> nameField, seedField, renameField;
  Ref<Text> deleteQuestion, pageLabel, status;
  // The list's keys, off while a panel (with keys of its own) is open.
  Ref<MenuKeys> listKeys;
  Ref<Text> seedEcho;  // under the seed field: what the typed seed becomes
  std::string backScene = "MyHome";
  // The wall clock for "last played"; tests set their own.
  std::function<std::time_t()> clock = [] { return std::time(nullptr); };

  void Start() override;
  void Update() override;

  // ---- bound to the buttons ----------------------------------------------
  void Refresh();
  void ShowCreate();
  void DrawSeed();
  // A name for the field of the open panel, for a player with no keyboard
  // (a pad): the defaults then make the whole world without typing.
  void DrawName();
  void ConfirmCreate();
  void Open(int row);
  void ShowRename(int row);
  void ConfirmRename();
  void AskDelete(int row);
  void ConfirmDelete();
  void ClosePanels();
  void NextPage(int step);
  void Back();

  // ---- the on-screen keyboard ----------------------------------------------
  // A grid of keys over the panel that types into one field, for a player
  // with a pad and no keyboard: pressing A on a field opens it, B or Done
  // closes it, keeping what was typed.
  Ref<GameObject> keyboardPanel;
  Ref<Text> keyboardPreview;
  void OpenKeyboard(TextField* field);
  // One key: a character (letters come as capitals and are typed as a
  // phone does, a capital to start each word), "\b" to delete one.
  void KeyboardType(const std::string& key);
  void CloseKeyboard();
  bool KeyboardOpen() const { return keyboardPanel && keyboardPanel->activeSelf(); }
  TextField* keyboardField() const { return keyboardField_.get(); }

  const std::vector<worlds::WorldEntry>& entries() const { return entries_; }
  int page() const { return page_; }

  // "Seed 123 · Played 2026-12-24 08:00" for a row.
  static std::string Details(const worlds::WorldEntry& w);
  // The top-down picture of a saved world, or nothing.
  static std::shared_ptr<Sprite> Picture(const worlds::WorldEntry& w);

 private:
  worlds::WorldEntry* EntryOf(int row);
  std::vector<worlds::WorldEntry> entries_;
  std::set<std::string> logged_;  // each info-file problem said once, not at every refresh
  int page_ = 0;
  int selected_ = -1;  // index into entries_ of the rename or delete panel
  void ShowKeyboardText();
  Ref<TextField> keyboardField_;
  Ref<MenuKeys> keyboardUnder_;  // the panel's keys, waiting while the keyboard is up
};

}  // namespace bh::content
