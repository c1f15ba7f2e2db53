#include "world/World.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/physics/Physics.h"
#include "platform/services/Notices.h"
#include "world/BlockKinds.h"
#include "world/Chunk.h"
#include "world/WorldGen.h"
#include "world/save/WorldData.h"
#include "world/save/WorldSaveFile.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bh {

Ref<World> World::currentWorld;

namespace {

// Adds the wall-clock time of a scope to the world's per-frame tally.
class WorldTimer {
 public:
  explicit WorldTimer(World& w) : w_(w), start_(std::chrono::steady_clock::now()) {}
  ~WorldTimer() {
    w_.worldCodeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  World& w_;
  std::chrono::steady_clock::time_point start_;
};

float ChunkDistance(Vector3Int a, Vector3Int b) { return Vector3::Distance(a.ToVector3(), b.ToVector3()); }

}  // namespace

World::World() : currentWorldData(std::make_shared<WorldData>()) {}
World::~World() = default;

// ---- start-up ----------------------------------------------------------------

void World::Awake() {
  WorldTimer timer(*this);
  currentWorld = this;
  world = BlockArray(worldBlockWidth(), worldBlockHeight(), worldBlockWidth());
  chunks = ChunkGrid(worldWidth, worldHeight, worldWidth);
  UpdatePlayerPositions();
  LoadWorld();
  if (!worldIsFromSaveFile) s = SharedRandom().Range(0, 100000);
  if (!world.exists()) {
    worldIsFromSaveFile = false;
    world = BlockArray(worldBlockWidth(), worldBlockHeight(), worldBlockWidth());
    if (links.writeHotbar) links.writeHotbar(kNewWorldHotbar, 0);
    s = SharedRandom().Range(0, 100000);
  }
  if (!worldIsFromSaveFile) {
    if (chosenSeed >= 0 && chosenSeed < 100000) s = chosenSeed;
    if (links.generating) links.generating(s);
  }
  SharedRandom().InitState(s);
  generationDone_ = worldIsFromSaveFile;
  if (resumes && worldIsFromSaveFile) ApplyResume();
  savedState_ = StateNow();
  Invoke(&World::GenerateWorld, 2.0f, "GenerateWorld");
  ApplyGraphicsOptions();
}

void World::UpdatePlayerPositions() {
  if (!player) return;
  Vector3 p = player->transform().position();
  float cs = static_cast<float>(chunkSize);
  // Rounds to the nearest chunk origin instead of flooring: with 16-cell chunks, x = 25 gives 25 /
  // 16 = 1.56 and so chunk 2, although cell 25 lies in chunk 1.
  playerChunkPos = {Mathf::RoundToInt(p.x / cs), Mathf::RoundToInt(p.y / cs), Mathf::RoundToInt(p.z / cs)};
  playerPos = {Mathf::RoundToInt(p.x), Mathf::RoundToInt(p.y), Mathf::RoundToInt(p.z)};
}

void World::Update() {
  WorldTimer timer(*this);
  AdvanceFades();
  UpdatePlayerPositions();
  if (!(playerChunkPos == lastPlayerChunkPos)) {
    finishedGeneratingChunks = false;
    StartRoutine(GenerateChunks());
    counter = 0;
    lastPlayerChunkPos = playerChunkPos;
  }
  RefreshBoundary();
  TickAutosave();
}

void World::RefreshBoundary() {
  // Before the player stands on the ground nothing moves through the world.
  if (worldInitialized && player) boundary_.Refresh(*this, player->transform().position(), blockRevision_);
}

void World::OnApplicationQuit() {
  SaveWorld();
  if (!lastSaveFailed_) return;
  OfferSaveRetry();
}

void World::OfferSaveRetry() {
  // Leaving now would lose the world without asking: the game waits for an
  // answer (a headless run, with no one to answer, ends with a failure).
  Notice n;
  n.title = "Your world could not be saved";
  n.text = lastSaveError_ + "\nThe world is still here. Free some space or fix the folder, then try again.";
  n.choices = {"Retry", "Quit without saving"};
  n.holdsQuit = true;
  Ref<World> self(this);
  n.onChoice = [self](int choice) {
    // Choice 0 is Retry, the first entry in the list above. The Ref lets an answer that comes
    // after the world has gone do nothing.
    if (choice != 0 || !self) return;
    self->SaveWorld();
    if (self->lastSaveFailed_) self->OfferSaveRetry();
  };
  Notices(gameObject().engine()).Post(std::move(n));
}

// ---- blocks --------------------------------------------------------------------

uint8_t World::GetBlock(int x, int y, int z) const {
  const int wb = worldBlockWidth();
  // Beyond the sides and below the floor everything reads as solid, so blocks at those borders
  // show no outward face. Above the top it reads as air, which keeps the upper surface visible.
  if (x < 0 || y < 0 || z < 0 || x >= wb || z >= wb) return 1;
  if (y >= worldBlockHeight()) return 0;
  if (!world.Contains(x, y, z)) return 0;
  return world.Get(x, y, z);
}

void World::TrySetBlock(int x, int y, int z, uint8_t block) {
  if (!world.Contains(x, y, z)) return;
  world.Set(x, y, z, block);
  ++blockEdits;
}

void World::PlaceBlock(int x, int y, int z, uint8_t block) {
  if (!world.Contains(x, y, z)) return;
  const uint8_t old = world.Get(x, y, z);
  const blocks::BlockKind& kind = blocks::Kind(old);
  if (block == 0 && kind.breakBurst) SpawnBurst(Vector3(float(x) + 0.5f, float(y) + 0.3f, float(z) - 0.5f), old);
  if (kind.unbreakable) return;
  world.Set(x, y, z, block);
  ++blockEdits;
  ++blockRevision_;
  MarkChanged();
  if (block == 0 && world.Contains(x, y + 1, z) && blocks::IsPlant(world.Get(x, y + 1, z))) world.Set(x, y + 1, z, 0);
}

void World::SpawnBurst(Vector3 position, uint8_t textureOf) {
  if (!particles) return;
  GameObject& burst = gameObject().engine().Instantiate(particles, position, particles.rotation);
  // Id 1 uses entry 0. Id 0 would wrap to the largest size_t, so it is turned away below; the
  // burst already made then keeps the template's material.
  size_t index = size_t(textureOf) - 1;
  if (textureOf == 0 || index >= particleTextures.size()) return;
  for (Renderer* r : burst.GetComponentsInChildren<Renderer>(true)) {
    // Each burst gets its own material so the template's stays untouched.
    r->material = r->material ? std::make_shared<Material>(*r->material) : std::make_shared<Material>();
    r->material->mainTexture = particleTextures[index];
  }
}

bool World::ChunkIsWithinBounds(int cx, int cy, int cz) const {
  return cx >= 0 && cx < worldWidth && cy >= 0 && cy < worldHeight && cz >= 0 && cz < worldWidth;
}

bool World::ChunkExistsAt(int cx, int cy, int cz) const {
  return ChunkIsWithinBounds(cx, cy, cz) && chunks.Contains(cx, cy, cz) && static_cast<bool>(chunks(cx, cy, cz));
}

// A chunk at the edge of the grid never counts as obscured, because a neighbour out of bounds does
// not exist. BlockIsObscured differs: there the outside of the world is solid at the sides and
// below.
bool World::ChunkIsObscured(int cx, int cy, int cz) const {
  return ChunkIsWithinBounds(cx, cy, cz) && ChunkExistsAt(cx, cy, cz) && ChunkExistsAt(cx, cy + 1, cz) &&
         ChunkExistsAt(cx, cy - 1, cz) && ChunkExistsAt(cx + 1, cy, cz) && ChunkExistsAt(cx - 1, cy, cz) &&
         ChunkExistsAt(cx, cy, cz + 1) && ChunkExistsAt(cx, cy, cz - 1);
}

bool World::BlockIsObscured(int x, int y, int z) const {
  return GetBlock(x, y + 1, z) != 0 && GetBlock(x, y - 1, z) != 0 && GetBlock(x + 1, y, z) != 0 &&
         GetBlock(x - 1, y, z) != 0 && GetBlock(x, y, z + 1) != 0 && GetBlock(x, y, z - 1) != 0;
}

uint32_t World::SolidRowMask(int x, int y, int z0) const {
  // Bit k stands for cell (x, y, z0 - 1 + k), k = 0 .. 17; set when non-air.
  const int wb = worldBlockWidth();
  // The 18 cells from z0 - 1 to z0 + 16 must all lie in one row of the array before they are read
  // as consecutive bytes. With a width of 2048, z0 = 0 and z0 = 2032 both fail this and take the
  // slow loop, where GetBlock supplies the solid border.
  if (x >= 0 && x < wb && y >= 0 && y < worldBlockHeight() && z0 >= 1 && z0 + 16 < wb &&
      world.Contains(x, y, z0 + 16)) {
    const uint8_t* row = world.data() + world.Index(x, y, z0 - 1);
#if defined(__SSE2__)
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 1));
    // The compare turns each air byte into 0xFF, and movemask packs the top bits into 16 bits. If
    // only the first byte is solid, air is 0xFFFE, its inverse cut to 16 bits is 1, and the shift
    // puts that at bit 1, leaving bit 0 for the cell before the chunk.
    uint32_t air = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
    uint32_t mask = (~air & 0xFFFFu) << 1;
#else
    uint32_t mask = 0;
    for (int k = 0; k < 16; ++k)
      if (row[k + 1]) mask |= 1u << (k + 1);
#endif
    if (row[0]) mask |= 1u;
    if (row[17]) mask |= 1u << 17;
    return mask;
  }
  uint32_t mask = 0;
  for (int k = 0; k < 18; ++k)
    if (GetBlock(x, y, z0 - 1 + k) != 0) mask |= 1u << k;
  return mask;
}

// True when no block of the chunk shows a face, which covers both a chunk of pure air and one
// buried on all sides. Such chunks are not built by the streaming pass or the start set.
bool World::InvisibleChunk(int cx, int cy, int cz) const {
  const int n = chunkSize;
  const int bx = cx * n, by = cy * n, bz = cz * n;
  // The row masks below are laid out for 16 cells plus two margins, so any other chunk size is
  // tested block by block.
  if (n != 16) {
    for (int x = bx; x < bx + n; ++x)
      for (int y = by; y < by + n; ++y)
        for (int z = bz; z < bz + n; ++z)
          if (GetBlock(x, y, z) != 0 && !BlockIsObscured(x, y, z)) return false;
    return true;
  }
  // Row masks of the chunk and a one-cell margin around it: a block shows a
  // face when it is solid and any of its six neighbours is air.
  uint32_t m[18][18];
  for (int i = 0; i < 18; ++i)
    for (int j = 0; j < 18; ++j) {
      // The four corner rows are never read: a neighbour lookup moves only one of i and j by one,
      // so at most one of them reaches 0 or 17.
      const bool corner = (i == 0 || i == 17) && (j == 0 || j == 17);
      m[i][j] = corner ? 0 : SolidRowMask(bx - 1 + i, by - 1 + j, bz);
    }
  // Bits 1 to 16 are the chunk's own cells; bits 0 and 17 serve only as neighbours along z.
  constexpr uint32_t inner = 0xFFFFu << 1;
  for (int i = 1; i <= 16; ++i)
    for (int j = 1; j <= 16; ++j) {
      const uint32_t s = m[i][j];
      if ((s & inner) == 0) continue;
      // Shifting by one lines each cell up with its neighbours along z; the four other rows cover
      // x and y. For s = 0b01110 with solid rows around it, 0b11100 & 0b00111 leaves 0b00100, so
      // only bit 2 is covered and bits 1 and 3 show a face. The local s hides the seed member of
      // the same name.
      const uint32_t covered = (s << 1) & (s >> 1) & m[i - 1][j] & m[i + 1][j] & m[i][j - 1] & m[i][j + 1];
      if (s & inner & ~covered) return false;
    }
  return true;
}

bool World::BlockIsShadedAt(int x, int y, int z) const {
  if (!world.Contains(x, y, z)) return false;
  return world.ColumnTop(x, z) > y;
}

// The height is rounded first, so a player at y = 9.6 or y = 10.4 reads the cell at y = 8.
uint8_t World::GetBlockUnderPlayer() const { return GetBlock(playerPos.x, playerPos.y - 2, playerPos.z); }

void World::ShowStatus(const std::string& text) {
  if (loadingWorldInfo) loadingWorldInfo->text = text;
  if (loadingWorldInfoShadow) loadingWorldInfoShadow->text = text;
}

// ---- generation chain ------------------------------------------------------------

void World::GenerateWorld() {
  WorldTimer timer(*this);
  if (worldIsFromSaveFile) {
    ShowStatus("Loading World");
    Invoke(&World::GenerateStartChunks, 1.0f, "GenerateStartChunks");
    return;
  }
  ShowStatus("Generating World");
  curNoise = gen::TerrainPass(world, s, generationThreads, &denseCells_);
  // Each step schedules its successor as its last act, so a pass that takes longer than the delay
  // cannot be overtaken by the next one.
  Invoke(&World::SpawnOres, 0.05f, "SpawnOres");
}

void World::SpawnOres() {
  WorldTimer timer(*this);
  ShowStatus("Spawning Ores");
  const bool haveDensity = denseCells_.size() == world.size();
  gen::OrePass(world, s, generationThreads, haveDensity ? &denseCells_ : nullptr);
  denseCells_.clear();
  Invoke(&World::GenerateCaves, 0.25f, "GenerateCaves");
}

void World::GenerateCaves() {
  WorldTimer timer(*this);
  ShowStatus("Digging");
  gen::CavePass(world, s, generationThreads);
  Invoke(&World::Plant, 0.25f, "Plant");
}

void World::Plant() {
  WorldTimer timer(*this);
  ShowStatus("Planting");
  // Trees come before grass, and both draw from the same random stream, so swapping them would
  // change the numbers each receives.
  gen::TreeStep(world, SharedRandom());
  gen::GrassStep(world, s, SharedRandom());
  generationDone_ = true;
  Invoke(&World::GenerateStartChunks, 1.0f, "GenerateStartChunks");
}

// ---- streaming ---------------------------------------------------------------------

Routine World::GenerateChunks() {
  chunkSpawnCues.clear();
  // The bounds read the player's chunk and the view distance as the loops
  // reach them, so a pass that spans frames follows a moving player.
  for (int x = playerChunkPos.x - static_cast<int>(viewDistance); float(x) <= float(playerChunkPos.x) + viewDistance;
       ++x) {
    // The vertical reach is half the horizontal one. A view distance of 6 scans 13 x 7 x 13
    // positions around a standing player, and the distance test below trims that to a radius of 6
    // chunks.
    for (int y = playerChunkPos.y - static_cast<int>(viewDistance * 0.5f);
         float(y) <= float(playerChunkPos.y) + viewDistance * 0.5f; ++y) {
      for (int z = playerChunkPos.z - static_cast<int>(viewDistance);
           float(z) <= float(playerChunkPos.z) + viewDistance; ++z) {
        if (!ChunkIsWithinBounds(x, y, z)) continue;
        bool pause = false;
        {
          // The inner braces end the timer before the co_await; otherwise the frames spent
          // suspended would count as world time.
          WorldTimer timer(*this);
          // Nothing can change the blocks between the two invisibility tests
          // of one position, so one scan answers both.
          const bool invisible = InvisibleChunk(x, y, z);
          if (ChunkDistance(playerChunkPos, {x, y, z}) <= viewDistance && !invisible && !ChunkExistsAt(x, y, z))
            chunkSpawnCues.push_back({x, y, z});
          // Half the draws pause for a frame, but only at chunks with something to show, so
          // stretches of air or buried rock are scanned without a break.
          if (!invisible) pause = SharedRandom().Range(0, 10) <= 4;
        }
        if (pause) co_await NextFrame{};
      }
    }
  }
  WorldTimer timer(*this);
  SortCues();
  // Sorting changes what each index means, so spawning starts over from the nearest cue.
  counter = 0;
  SpawnNextChunk();
}

void World::SortCues() {
  const Vector3 from = playerPos.ToVector3();
  // Cues count chunks while playerPos counts blocks, so the cues are scaled first: with size 16,
  // chunk (2, 0, 0) is measured from its origin at (32, 0, 0).
  const float cs = static_cast<float>(chunkSize);
  std::sort(chunkSpawnCues.begin(), chunkSpawnCues.end(), [&](const Vector3Int& a, const Vector3Int& b) {
    return Vector3::Distance(from, a.ToVector3() * cs) < Vector3::Distance(from, b.ToVector3() * cs);
  });
}

// Handles one cue per call and schedules itself for the next. The loop goes round again only to
// skip cues that are out of bounds. Cues stay in the list, and counter marks the current one.
void World::SpawnNextChunk() {
  WorldTimer timer(*this);
  for (;;) {
    // The list may have been replaced by a shorter one since this call was scheduled, so the index
    // is checked before use.
    if (counter >= static_cast<int>(chunkSpawnCues.size())) counter = 0;
    if (chunkSpawnCues.empty()) return;
    const Vector3Int q = chunkSpawnCues[size_t(counter)];
    const bool last = counter >= static_cast<int>(chunkSpawnCues.size()) - 1;
    if (ChunkIsWithinBounds(q.x, q.y, q.z)) {
      // The chunk may have been made after the cue was gathered, for instance by ForceLoadChunkAt.
      // Creating it again would leave two objects in one place with only the newer in the grid.
      if (!ChunkExistsAt(q.x, q.y, q.z)) CreateChunk(q, true);
      if (!last) {
        // At 0.05 seconds a step, one chain of calls builds at most 20 chunks a second.
        Invoke(&World::SpawnNextChunk, 0.05f, "SpawnNextChunk");
        ++counter;
      } else {
        finishedGeneratingChunks = true;
        counter = 0;
      }
      return;
    }
    if (last) {
      finishedGeneratingChunks = true;
      counter = 0;
      return;
    }
    ++counter;
  }
}

void World::BuildStartSet() {
  chunkSpawnCues.clear();
  // This visits every chunk position, 524,288 at the default sizes, so the cheap distance test
  // comes first and InvisibleChunk scans blocks only near the player.
  for (int x = 0; x < worldWidth; ++x)
    for (int y = 0; y < worldHeight; ++y)
      for (int z = 0; z < worldWidth; ++z)
        if (ChunkDistance(playerChunkPos, {x, y, z}) <= viewDistance * 0.5f && !InvisibleChunk(x, y, z) &&
            !ChunkExistsAt(x, y, z))
          chunkSpawnCues.push_back({x, y, z});
  // FloorPlayer casts its ray straight down, so the player's column is added even where it lies
  // beyond half the view distance.
  const Vector3Int pc = playerChunkPos;
  for (int y = worldHeight - 1; y >= 1; --y)
    if (ChunkIsWithinBounds(pc.x, y, pc.z) && !InvisibleChunk(pc.x, y, pc.z) && !ChunkExistsAt(pc.x, y, pc.z))
      chunkSpawnCues.push_back({pc.x, y, pc.z});
  SortCues();
  // Column chunks near the player are queued twice, since none existed when either loop ran. This
  // test drops the second entry.
  for (const Vector3Int& q : chunkSpawnCues)
    if (!ChunkExistsAt(q.x, q.y, q.z)) CreateChunk(q);
}

void World::GenerateStartChunks() {
  WorldTimer timer(*this);
  ShowStatus("Building Terrain");
  ++blockEdits;  // the passes wrote straight into the array
  if (spawnOnSurface && !resumed_) PlaceOnSurface();
  BuildStartSet();
  Invoke(&World::FloorPlayer, 1.75f, "FloorPlayer");
}

void World::GenerateChunksAroundPlayer() {
  WorldTimer timer(*this);
  BuildStartSet();
}

void World::ForceLoadChunkAt(int cx, int cy, int cz) {
  WorldTimer timer(*this);
  // InvisibleChunk comes last because it may read the whole chunk, while the other two tests only
  // look at the grid.
  if (!ChunkIsWithinBounds(cx, cy, cz) || ChunkExistsAt(cx, cy, cz) || InvisibleChunk(cx, cy, cz)) return;
  CreateChunk({cx, cy, cz});
}

// Returns null when the grid has no such slot. The pointer is for immediate use and passes no
// ownership.
Chunk* World::CreateChunk(Vector3Int q, bool fadeIn) {
  if (!chunks.Contains(q.x, q.y, q.z)) return nullptr;
  Engine& engine = gameObject().engine();
  const Template& recipe = chunk ? chunk : DefaultChunkTemplate();
  const float cs = static_cast<float>(chunkSize);
  GameObject& obj = engine.Instantiate(recipe, Vector3(cs * float(q.x), cs * float(q.y), cs * float(q.z)),
                                       Quaternion::identity(), &transform());
  Chunk* c = obj.GetComponent<Chunk>();
  // A scene template may lack the Chunk behaviour, in which case it is added here.
  if (!c) c = &obj.AddComponent<Chunk>();
  if (auto* r = obj.GetComponent<MeshRenderer>()) {
    if (auto mat = ChunkMaterial()) r->material = mat;
    // The start set is made behind the loading screen, a mode switch remakes
    // what is already in view and a dig's new chunk must show at once: only
    // streaming fades.
    if (fadeIn && chunkFadeSeconds > 0.0f) {
      // The fade drops to 0 in the same call that makes the chunk, and AdvanceFades raises it from
      // the next Update on.
      r->fade = 0.0f;
      fading_.push_back({Ref<Chunk>(c), engine.time()});
    }
  }
  // The slot is overwritten whatever it holds, so callers first check that it is empty or destroy
  // the old object.
  chunks(q.x, q.y, q.z) = c;
  return c;
}

void World::AdvanceFades() {
  if (fading_.empty()) return;
  const double now = gameObject().engine().time();
  std::erase_if(fading_, [&](Fading& f) {
    Chunk* c = f.chunk.get();
    // The chunk can be destroyed while it fades, as a mode switch does; its entry is then dropped.
    if (!c) return true;
    auto* r = c->gameObject().GetComponent<MeshRenderer>();
    if (!r) return true;
    // With a fade of 0.25 s, a chunk made at 10.0 has t = 0.4 at 10.1. A frame at 10.3 gives 1.2,
    // which is clamped to 1 before the entry is removed, so the chunk ends fully opaque.
    const float t = static_cast<float>((now - f.since) / double(chunkFadeSeconds));
    r->fade = std::clamp(t, 0.0f, 1.0f);
    return t >= 1.0f;
  });
}

const Template& World::DefaultChunkTemplate() {
  // Built once on first use and shared by all worlds; the returned reference stays valid until the
  // program ends.
  static const Template t = [] {
    Template d;
    d.name = "Chunk";
    d.tag = "Chunk";
    d.build = [](GameObject& o) {
      o.AddComponent<MeshFilter>();
      o.AddComponent<MeshRenderer>();
      o.AddComponent<MeshCollider>();
      o.AddComponent<Chunk>();
    };
    return d;
  }();
  return t;
}

void World::FloorPlayer() {
  WorldTimer timer(*this);
  if (player) {
    const Vector3 p = player->transform().position();
    RaycastHit hit;
    if (Physics::Raycast(p, Vector3::down(), hit)) {
      const float d = Vector3::Distance(p, hit.point);
      const Vector3 move(0.0f, 0.5f - d, 0.0f);
      if (auto* body = player->GetComponent<CharacterController>())
        body->Move(move);
      else
        player->transform().Translate(move);
    }
    if (links.playerLanded) links.playerLanded();
  }
  if (loadingScreen) loadingScreen->SetActive(false);
  bool musicOn = false, invertMouse = false;
  if (links.readOptions && links.readOptions(musicOn, invertMouse) && musicOn && music) music->Play();
  worldInitialized = true;
  // The motor's first step comes before this frame's Update: the ground it
  // may step onto must already be solid.
  RefreshBoundary();
}

// ---- save file -----------------------------------------------------------------------

std::string World::SaveFilePath() const {
  return (gameObject().engine().dataPath() / saveFolder / std::string(save::kSaveFileName)).string();
}

std::string World::TimeOfDayFilePath() const {
  return (gameObject().engine().dataPath() / saveFolder / std::string(kTimeOfDayFileName)).string();
}

void World::LoadWorld() {
  const std::filesystem::path path = SaveFilePath();
  // Without a data folder (the game said so once already) there is nothing
  // to read, and a missing folder is no unreadable save.
  std::error_code folderError;
  if (!path.parent_path().empty() && !std::filesystem::is_directory(path.parent_path(), folderError)) return;
  save::ReadExpectations expect;
  expect.mapDims = std::array<int32_t, 3>{worldBlockWidth(), worldBlockHeight(), worldBlockWidth()};
  expect.playableFields = true;
  // The file's blocks go straight into the current array's storage: memory
  // that is already there, so the load neither clears fresh pages nor copies
  // the blocks a second time. A failed load hands it back.
  BlockBytes storage = world.LendBytes();
  save::LoadResult loaded = save::LoadWorldFile(path, expect, storage);
  if (loaded.status != save::LoadStatus::Loaded || !loaded.data)
    world.ReturnBytes(std::move(storage), loaded.status == save::LoadStatus::Failed);
  if (loaded.status == save::LoadStatus::Missing) return;
  if (loaded.status != save::LoadStatus::Loaded || !loaded.data) {
    GameLog().Info("Failed to deserialize. Reason: " + loaded.error);
    // Keep the unreadable file beside the next save rather than letting that
    // save overwrite what may still be the player's world.
    unreadableSaveInPlace_ = !KeepUnreadableSave("Could not keep the unreadable save aside: ");
    return;
  }
  *currentWorldData = std::move(*loaded.data);
  WorldData& rec = *currentWorldData;
  if (!loaded.repaired.empty()) {
    GameLog().Info("The saved world loads with changes: " + loaded.repaired);
    Notice n;
    n.title = "Your saved hotbar could not be read";
    n.text = "Your world is loaded as it was saved, with the starting hotbar (" + loaded.repaired + ").";
    Notices(gameObject().engine()).Post(std::move(n));
  }
  if (links.writeHotbar) links.writeHotbar(rec.hotbar, rec.curHotbarSlot);
  gMode = static_cast<GraphicsMode>(rec.gMode);
  if (links.writeOptions) links.writeOptions(rec.music, rec.invertMouse);
  worldIsFromSaveFile = true;
  if (rec.map) {
    // The blocks move into the world; the record gets them back at each save.
    world.Assign(rec.map->x, rec.map->y, rec.map->z, std::move(rec.map->blocks));
    rec.map.reset();
    ++blockEdits;
    // The same world goes on at the time it was left; a fresh one starts at dawn's end.
    std::string timeError;
    if (!LoadTimeOfDay(TimeOfDayFilePath(), timeOfDay, timeError))
      GameLog().Error("The time of day could not be read, the day starts again: " + timeError);
  } else {
    world.Reset();
  }
}

bool World::KeepUnreadableSave(const std::string& failureLine) {
  std::string moveError;
  auto kept = save::KeepUnreadableFile(SaveFilePath(), std::time(nullptr), moveError);
  if (!kept) {
    GameLog().Error(failureLine + moveError);
    return false;
  }
  GameLog().Info("Kept the unreadable save as " + kept->string());
  Notice n;
  n.title = "Your saved world could not be read";
  n.text = "A new world was started in its place. The old save is kept as " + kept->string() + ".";
  Notices(gameObject().engine()).Post(std::move(n));
  return true;
}

void World::FillRecord() {
  WorldData& rec = *currentWorldData;
  // A hook that is empty or answers false leaves the matching fields of the record as they were,
  // so saving without a menu keeps the options that were loaded.
  bool musicOn = false, invertMouse = false;
  const bool haveMenu = links.readOptions && links.readOptions(musicOn, invertMouse);
  if (haveMenu) rec.music = musicOn;
  std::vector<uint8_t> hotbar;
  int32_t slot = 0;
  if (links.readHotbar && links.readHotbar(hotbar, slot)) {
    rec.hotbar = std::move(hotbar);
    rec.curHotbarSlot = slot;
  }
  // Without a hotbar to copy (no player interaction in this scene) the
  // record still carries one the loader accepts.
  if (rec.hotbar.size() != kNewWorldHotbar.size()) {
    rec.hotbar = kNewWorldHotbar;
    rec.curHotbarSlot = 0;
  }
  rec.gMode = static_cast<int32_t>(gMode);
  if (haveMenu) rec.invertMouse = invertMouse;
}

bool World::WriteRecord(bool withMap) {
  // Said already, once, where the player looks; nothing to try here.
  if (!gameObject().engine().savesKept()) return true;
  const std::filesystem::path path = SaveFilePath();
  std::error_code gone;
  if (unreadableSaveInPlace_ && !std::filesystem::exists(path, gone)) unreadableSaveInPlace_ = false;
  if (unreadableSaveInPlace_) {
    // The file we could not read is still where the save goes; writing now
    // would replace what may be the player's world. Try once more to keep it.
    if (!KeepUnreadableSave("Not saving over the unreadable save, which could not be kept aside: ")) return false;
    unreadableSaveInPlace_ = false;
  }
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  save::WriteResult result;
  // A new world still being generated is saved without blocks: the next start
  // then generates afresh instead of loading a half-made world.
  // The blocks go to disk straight from the world's own array: no copy of
  // the whole world (4 MiB and up) for each save.
  if (withMap && world.exists() && generationDone_) {
    result = save::SaveWorldFileWithView(path, *currentWorldData,
                                         save::WorldMapView{world.dimX(), world.dimY(), world.dimZ(), world.bytes()});
  } else {
    result = save::SaveWorldFileWithView(path, *currentWorldData, std::nullopt);
  }
  lastSaveFailed_ = !result;
  if (!result) {
    lastSaveError_ = result.error;
    // The line keeps its fixed text and plain level; what makes the failure
    // heard is the notice at quit, not the level of a log line.
    GameLog().Info("Failed to serialize world data. Reason: " + result.error);
    return false;
  }
  return true;
}

void World::SaveWorld() {
  WorldTimer timer(*this);
  // An autosave still being written finishes first, so its older file can
  // never be renamed into place after this one.
  WaitForAutosave();
  FillRecord();
  // Where saves are not kept the resume record and the hour are not either.
  if (!WriteRecord(true) || !gameObject().engine().savesKept()) return;
  autosaveDueAt_ = -1.0;
  savedState_ = StateNow();
  WriteResume();
  std::string timeError;
  if (!SaveTimeOfDay(TimeOfDayFilePath(), timeOfDay, timeError))
    GameLog().Error("The time of day could not be saved: " + timeError);
}

void World::GenerateNewWorld() { Invoke(&World::NewWorldGen, 0.2f, "NewWorldGen"); }

void World::NewWorldGen() {
  SaveWorld();
  currentWorldData->map.reset();
  if (!WriteRecord(false)) return;
  // The next world starts at its own spawn, not where this one was left.
  std::error_code gone;
  std::filesystem::remove(ResumeFilePath(), gone);
  Engine& engine = gameObject().engine();
  // Reload whichever scene holds the world, wherever it sits in the build
  // list, opened as it was (the same world of the player's list).
  if (engine.activeSceneIndex() >= 0)
    engine.LoadScene(engine.activeSceneIndex(), engine.sceneArgument());
  else if (!engine.activeSceneName().empty())
    engine.LoadScene(engine.activeSceneName(), engine.sceneArgument());
}

// ---- graphics modes --------------------------------------------------------------------

std::shared_ptr<Material> World::ChunkMaterial() const {
  switch (gMode) {
    case GraphicsMode::Fast:
      return fastChunkMat;
    case GraphicsMode::Fancy:
      return standardChunkMat;
    case GraphicsMode::Insane:
      return epicImageEffectsChunkMat;
  }
  // A mode from a save outside the three reads as Fast everywhere else.
  return fastChunkMat;
}

void World::ApplyGraphicsOptions() {
  // Fast and Fancy get the same settings here and differ only in their chunk material.
  const bool insane = gMode == GraphicsMode::Insane;
  if (bloomEffect) bloomEffect->enabled = insane;
  if (motionBlurEffect) motionBlurEffect->enabled = insane;
  if (occlusionEffect) occlusionEffect->enabled = insane;
  GetRenderSettings().fog = insane;
  if (sun) sun->shadows = insane ? LightShadows::Soft : LightShadows::None;
}

void World::ChangeGraphicsMode() { StartRoutine(ChangeGraphicsModeRoutine()); }

Routine World::ChangeGraphicsModeRoutine() {
  switch (gMode) {
    case GraphicsMode::Fast:
      gMode = GraphicsMode::Fancy;
      break;
    case GraphicsMode::Fancy:
      gMode = GraphicsMode::Insane;
      break;
    default:
      gMode = GraphicsMode::Fast;
      break;
  }
  // The mode has already changed by now, so the chunks remade below pick up the new material
  // through CreateChunk.
  ApplyGraphicsOptions();
  Engine& engine = gameObject().engine();
  for (int x = 0; x < worldWidth; ++x)
    for (int y = 0; y < worldHeight; ++y)
      for (int z = 0; z < worldWidth; ++z) {
        if (!chunks.Contains(x, y, z)) continue;
        Chunk* old = chunks(x, y, z).get();
        if (!old) continue;
        bool pause = false;
        {
          WorldTimer timer(*this);
          engine.Destroy(old->gameObject());
          CreateChunk({x, y, z});
          // Five values in a hundred pause, so about 20 chunks are remade per frame on average.
          pause = SharedRandom().Range(0, 100) <= 4;
        }
        if (pause) co_await NextFrame{};
      }
  // Only the step back to Fast also fills in absent chunks: the start set at once, then a
  // streaming pass for the rest.
  if (gMode == GraphicsMode::Fast) {
    GenerateChunksAroundPlayer();
    StartRoutine(GenerateChunks());
  }
}

void World::SpawnLandParticles() {
  // Standing over air makes no burst. Otherwise the burst appears one unit below the player,
  // textured for the block GetBlockUnderPlayer finds.
  if (GetBlockUnderPlayer() == 0 || !player) return;
  const Vector3 at = player->transform().position() - Vector3(0.0f, 1.0f, 0.0f);
  SpawnBurst(at, GetBlockUnderPlayer());
}

}  // namespace bh
