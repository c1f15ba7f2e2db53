/*
 * Turns a ray through the middle of the view into block edits, and keeps the hotbar and inventory
 * panel in step with input. A hit on a chunk gives the cell behind the face and the one in front
 * of it. Digging and placing write to one of them, then rebuild the chunks around the change and
 * report it through onBlockAction; picking only reads. Start must have found the current world, or
 * the whole update is skipped. Icons and indicator are set again each frame from the hotbar's
 * state, so changing that state is enough.
 */
#include "player/PlayerIO.h"

#include <cmath>

#include "player/AddReticule.h"
#include "player/PauseMenu.h"
#include "player/PlayerController.h"
#include "player/SoundManager.h"
#include "world/BlockKinds.h"
#include "world/Chunk.h"
#include "world/World.h"

namespace bh {

namespace {
constexpr float kBlockVolume = 0.2f;

// Floors rather than truncates, so -1 gives chunk -1 and not 0. The divisor is fixed: the result
// is a chunk index only for chunks 16 cells wide.
int FloorDiv16(int v) { return static_cast<int>(std::floor(static_cast<float>(v) * 0.0625f)); }
}  // namespace

Vector3Int PlayerIO::CellOf(Vector3 p) {
  // A cell's z is the upper edge of the space it fills, hence the 1: point (2.3, 5.7, 8.4) lies in
  // cell (2, 5, 9).
  return {Mathf::FloorToInt(p.x), Mathf::FloorToInt(p.y), Mathf::FloorToInt(p.z) + 1};
}

Vector3 PlayerIO::CellCentre(Vector3Int c) {
  // The inverse of CellOf: cell (2, 5, 9) has its centre at (2.5, 5.5, 8.5), which maps back to
  // the same cell.
  return {static_cast<float>(c.x) + 0.5f, static_cast<float>(c.y) + 0.5f, static_cast<float>(c.z) - 0.5f};
}

void PlayerIO::Start() { world = World::currentWorld; }

void PlayerIO::Update() {
  World* w = world.get();
  if (!w) return;
  InputState& in = GameInput();

  if (in.GetKeyUp(KeyCode::Escape) || in.GetActionUp(InputAction::Pause))
    Invoke(&PlayerIO::RelockCursor, 0.1f, "RelockCursor");

  RaycastHit hit;
  bool hitSomething = false;
  if (Camera* cam = Camera::main()) {
    const Screen& s = gameObject().engine().screen;
    Ray ray = cam->ScreenPointToRay({static_cast<float>(s.width / 2), static_cast<float>(s.height / 2), 0.0f});
    hitSomething = Physics::Raycast(ray, hit, maxReachDist);
  }
  PauseMenu* menu = PauseMenu::pauseMenu.get();
  bool targeting = hitSomething && hit.collider && hit.collider->gameObject().CompareTag("Chunk") &&
                   !InventoryShown() && !(menu && menu->paused);

  if (!targeting) {
    if (retDel) retDel->SetActive(false);
  } else {
    GameObject& hitObject = hit.collider->gameObject();
    const Vector3 p = hit.point;
    const Vector3 n = hit.normal;
    // The hit lies on the border of two cells, where rounding could pick either. Half a unit along
    // the normal settles it: a top face at y = 6 gives 5.5, so cell 5, for the block, and 6.5, so
    // cell 6, for the space above.
    const Vector3Int d = CellOf(p - n * 0.5f);
    const Vector3Int a = CellOf(p + n * 0.5f);
    if (retDel) retDel->SetActive(true);

    // Plants have no collider: the ray passes them and hits the block below,
    // so the one standing in front of the face is what a dig takes.
    const bool plantCase = blocks::IsPlant(w->GetBlock(a.x, a.y, a.z));
    if (retDel) retDel->transform().SetPosition(CellCentre(plantCase ? a : d));
    if (retAdd) retAdd->transform().SetPosition(CellCentre(a));

    bool dug = false;
    Vector3Int g = plantCase ? a : d;
    if (in.GetActionDown(InputAction::Dig)) {
      dug = true;
      // Read before the write, because the sound and the callback need the block that was there.
      int old = w->GetBlock(g.x, g.y, g.z);
      w->PlaceBlock(g.x, g.y, g.z, 0);
      // Bedrock refuses the write: no sound then, but the meshes still refresh.
      if (w->GetBlock(g.x, g.y, g.z) == 0) PlayBlockSound(old > 0 ? old - 1 : 0);
      RefreshAround(g, hitObject);
      if (onBlockAction) onBlockAction(false, g, old);
    }

    if (in.GetActionDown(InputAction::Place)) {
      // An empty hotbar makes the upper bound -1, but the slot is then not used: the next line
      // takes block 0.
      int slot = Mathf::Clamp(currentSlot, 0, static_cast<int>(hotbarBlocks.size()) - 1);
      int b = hotbarBlocks.empty() ? 0 : hotbarBlocks[slot];
      AddReticule* reticule = retAdd ? retAdd->GetComponent<AddReticule>() : nullptr;
      // Without a marker or its AddReticule there is nothing to object, so the block is placed.
      if (!(reticule && reticule->touchingPlayer)) {
        w->PlaceBlock(a.x, a.y, a.z, static_cast<uint8_t>(b));
        // Played even when the world ignored the block (above the top).
        PlayBlockSound(b > 0 ? b - 1 : 0);
        RefreshAround(dug ? g : d, hitObject);
        if (onBlockAction) onBlockAction(true, a, b);
      }
    }

    if (in.GetActionDown(InputAction::Pick)) {
      Vector3Int c = plantCase ? a : d;
      int b = w->GetBlock(c.x, c.y, c.z);
      // A block already in the hotbar is selected where it is; only a missing one replaces the
      // current slot, and only if its kind may be picked.
      if (HotbarContainsBlock(static_cast<uint8_t>(b)))
        currentSlot = GetHotbarSlotWith(b);
      else if (blocks::Kind(uint8_t(b)).pickable)
        SetHotbarBlock(b);
    }
  }

  // The hotbar runs also while paused or while the inventory is shown.
  if (in.GetActionDown(InputAction::HotbarNext)) SelectHotbarSlot(currentSlot + 1);
  if (in.GetActionDown(InputAction::HotbarPrevious)) SelectHotbarSlot(currentSlot - 1);
  static constexpr KeyCode kNumberKeys[kHotbarSlots] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3,
                                                        KeyCode::Alpha4, KeyCode::Alpha5, KeyCode::Alpha6,
                                                        KeyCode::Alpha7, KeyCode::Alpha8, KeyCode::Alpha9};
  for (int i = 0; i < kHotbarSlots; ++i)
    // A number key the player gave to an action does only that action.
    if (in.GetKeyDown(kNumberKeys[i]) && !in.bindings.ActionOf(InputControl::Key(kNumberKeys[i]))) SelectHotbarSlot(i);

  for (size_t i = 0; i < hotbarBlockSprites.size() && i < hotbarBlocks.size(); ++i) {
    Image* icon = hotbarBlockSprites[i].get();
    // Block ids start at 1 and sprites at 0, so id 3 shows sprite 2. Id 0 gives -1 and leaves the
    // icon as it was.
    int idx = static_cast<int>(hotbarBlocks[i]) - 1;
    if (icon && idx >= 0 && idx < static_cast<int>(spritesByBlockID.size())) icon->sprite = spritesByBlockID[idx];
  }

  if (indicator && currentSlot >= 0 && currentSlot < static_cast<int>(indicatorXPositions.size())) {
    Vector3 lp = indicator->localPosition;
    indicator->localPosition = {indicatorXPositions[currentSlot], lp.y, lp.z};
  }

  if (in.GetActionDown(InputAction::Inventory) && inventory) {
    if (InventoryShown()) {
      inventory->SetActive(false);
      SetControlsEnabled();
    } else {
      RequestInterstitialIfAny();
      inventory->SetActive(true);
    }
  }
}

void PlayerIO::PlayBlockSound(int stemIndex) {
  // A block with no entry in the sound list stays silent.
  if (stemIndex < 0 || stemIndex >= static_cast<int>(blockSounds.size())) return;
  int digit = SharedRandom().Range(1, 5);
  float pitch = SharedRandom().Range(0.9f, 1.1f);
  SoundManager::PlayAudio(blockSounds[stemIndex] + std::to_string(digit), kBlockVolume, pitch);
}

void PlayerIO::RebuildOrLoad(Vector3Int q) {
  World* w = world.get();
  // A chunk that exists only needs its mesh made again; one that doesn't is loaded now.
  if (w->ChunkExistsAt(q.x, q.y, q.z)) {
    if (Chunk* c = w->chunks(q.x, q.y, q.z).get()) c->Regenerate();
  } else {
    w->ForceLoadChunkAt(q.x, q.y, q.z);
  }
}

void PlayerIO::VisitChunk(Vector3Int q) {
  // At the world's edge the neighbour is out of bounds and is skipped.
  if (world->ChunkIsWithinBounds(q.x, q.y, q.z)) RebuildOrLoad(q);
}

void PlayerIO::RefreshAround(Vector3Int c, GameObject& hitObject) {
  Chunk* h = hitObject.GetComponent<Chunk>();
  if (!h) {
    GameLog().Info(hitObject.name);
    return;
  }
  World* w = world.get();
  const int size = w->chunkSize;
  const Vector3Int k{FloorDiv16(c.x), FloorDiv16(c.y), FloorDiv16(c.z)};
  const Vector3 hp = h->transform().position();
  // The cell's place inside the hit chunk. On a border layer the neighbour's faces change too:
  // with size 16 and a chunk at x = 16, cell 31 gives 15, so the chunk at k.x + 1 is visited.
  const Vector3Int l{c.x - static_cast<int>(hp.x), c.y - static_cast<int>(hp.y), c.z - static_cast<int>(hp.z)};

  if (l.x == 0)
    VisitChunk({k.x - 1, k.y, k.z});
  else if (l.x == size - 1)
    VisitChunk({k.x + 1, k.y, k.z});
  // Nothing below here: the column pass reaches the chunk underneath.
  if (l.y == size - 1) VisitChunk({k.x, k.y + 1, k.z});
  if (l.z == 0)
    VisitChunk({k.x, k.y, k.z - 1});
  else if (l.z == size - 1)
    VisitChunk({k.x, k.y, k.z + 1});

  // A change can alter the shade of everything beneath it.
  for (int i = k.y; i >= 0; --i) RebuildOrLoad({k.x, i, k.z});

  // The cell may belong to a neighbour of the chunk that was hit, which the steps above need not
  // have reached.
  h->Regenerate();
}

void PlayerIO::SelectHotbarSlot(int slot) {
  int n = kHotbarSlots;
  // Adding n before the second remainder wraps negatives too: -1 becomes 8, and 9 becomes 0.
  currentSlot = ((slot % n) + n) % n;
}

void PlayerIO::SetHotbarBlock(int block) {
  // Block 0 is the empty cell, so a slot is given block 1 instead.
  if (block == 0) block = 1;
  // Keeps this method from putting a block in two slots.
  if (HotbarContainsBlock(static_cast<uint8_t>(block))) {
    currentSlot = GetHotbarSlotWith(block);
    return;
  }
  if (currentSlot >= 0 && currentSlot < static_cast<int>(hotbarBlocks.size()))
    hotbarBlocks[currentSlot] = static_cast<uint8_t>(block);
}

bool PlayerIO::HotbarContainsBlock(uint8_t b) const {
  for (uint8_t v : hotbarBlocks)
    if (v == b) return true;
  return false;
}

int PlayerIO::GetHotbarSlotWith(int b) const {
  for (size_t i = 0; i < hotbarBlocks.size(); ++i)
    if (hotbarBlocks[i] == b) return static_cast<int>(i);
  // SetHotbarBlock and the pick step check HotbarContainsBlock first, so -1 doesn't reach
  // currentSlot.
  return -1;
}

void PlayerIO::SetControlsEnabled() {
  if (auto* pc = gameObject().GetComponent<PlayerController>()) pc->controlsEnabled = true;
}

void PlayerIO::CloseInventory() {
  if (inventory) inventory->SetActive(false);
  SetControlsEnabled();
}

void PlayerIO::RelockCursor() {
  InputState& in = GameInput();
  // PlayerController::Update sets the pointer each frame as well, so with a menu open this lock
  // lasts only until its next run.
  in.cursorLockState = CursorLockMode::Locked;
  in.cursorVisible = false;
}

}  // namespace bh
