/*
 * Chooses two label texts late in each frame from the player's hotbar and the pointer. The
 * selected block gives the default text, then a slot or cell under a free pointer replaces it;
 * where several overlap, the last in the list wins. The private fields remember the last
 * selection, so only a change starts the timed display.
 */
#include "content/behaviours/BlockNames.h"

#include "world/BlockKinds.h"

namespace bh::content {

std::string BlockName(int id) {
  // Checked before the cast, which would wrap 257 round to block 1.
  if (id <= 0 || id > 255) return "";
  const char* name = blocks::Kind(static_cast<uint8_t>(id)).name;
  return name ? name : "";
}

void BlockNames::LateUpdate() {
  PlayerIO* p = io.get();
  if (!p) return;
  const InputState& in = GameInput();
  const double now = gameObject().engine().time();
  const Vector2 pointer{in.mousePosition().x, in.mousePosition().y};
  // A locked pointer sits in the middle of the view, over nothing.
  const bool pointerFree = in.cursorLockState != CursorLockMode::Locked;
  auto over = [&](const Ref<RectTransform>& r) { return pointerFree && r && r->ScreenRect().Contains(pointer); };

  const int slot = p->currentSlot;
  const uint8_t block = slot >= 0 && slot < int(p->hotbarBlocks.size()) ? p->hotbarBlocks[size_t(slot)] : 0;
  // Comparing the block too shows the name when the selected slot's content changes.
  if (slot != shownSlot_ || block != shownBlock_) {
    // The first frame only learns what is selected; a change shows the name.
    if (shownSlot_ >= 0) shownUntil_ = now + showSeconds;
    shownSlot_ = slot;
    shownBlock_ = block;
  }
  std::string hotbarText = now < shownUntil_ ? BlockName(block) : "";
  for (size_t i = 0; i < hotbarSlots.size() && i < p->hotbarBlocks.size(); ++i)
    if (over(hotbarSlots[i])) hotbarText = BlockName(p->hotbarBlocks[i]);
  if (hotbarLabel) hotbarLabel->text = hotbarText;

  if (inventoryLabel) {
    std::string text = BlockName(block);
    for (const Cell& c : inventoryCells)
      if (over(c.rect)) text = BlockName(c.block);
    inventoryLabel->text = text;
  }
}

}  // namespace bh::content
