#include "world/World.h"

#include "world/Chunk.h"

namespace bh {

#if __has_include("world/save/WorldData.h")
#include "world/save/WorldData.h"
#else
struct WorldData {};
#endif
Ref<World> World::currentWorld;

World::World() = default;
World::~World() = default;
void World::Awake() {}
void World::Update() {}
void World::OnApplicationQuit() {}
uint8_t World::GetBlock(int, int, int) const { return 0; }
void World::TrySetBlock(int, int, int, uint8_t) {}
void World::PlaceBlock(int, int, int, uint8_t) {}
bool World::ChunkIsWithinBounds(int, int, int) const { return false; }
bool World::ChunkExistsAt(int, int, int) const { return false; }
bool World::ChunkIsObscured(int, int, int) const { return false; }
bool World::BlockIsObscured(int, int, int) const { return false; }
bool World::InvisibleChunk(int, int, int) const { return true; }
bool World::BlockIsShadedAt(int, int, int) const { return false; }
uint8_t World::GetBlockUnderPlayer() const { return 0; }
void World::GenerateWorld() {}
void World::SpawnOres() {}
void World::GenerateCaves() {}
void World::Plant() {}
Routine World::GenerateChunks() { co_return; }
void World::SpawnNextChunk() {}
void World::GenerateStartChunks() {}
void World::GenerateChunksAroundPlayer() {}
void World::ForceLoadChunkAt(int, int, int) {}
void World::FloorPlayer() {}
void World::LoadWorld() {}
void World::SaveWorld() {}
void World::GenerateNewWorld() {}
void World::NewWorldGen() {}
std::string World::SaveFilePath() const { return {}; }
void World::ChangeGraphicsMode() {}
Routine World::ChangeGraphicsModeRoutine() { co_return; }
void World::ApplyGraphicsOptions() {}
std::shared_ptr<Material> World::ChunkMaterial() const { return nullptr; }
void World::SpawnLandParticles() {}
void World::UpdatePlayerPositions() {}
Chunk* World::CreateChunk(Vector3Int) { return nullptr; }
void World::SortCues() {}
void World::ShowStatus(const std::string&) {}

}  // namespace bh
