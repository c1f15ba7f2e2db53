#include "world/Chunk.h"

namespace bh {

void Chunk::Start() {}
void Chunk::Regenerate() {}
void Chunk::SetBlock(int, int, int, uint8_t) {}
void Chunk::UpdateCollisions() {}
bool Chunk::IsAirBlock(int, int, int) const { return true; }
bool Chunk::BlockRequiresCollider(int, int, int) const { return false; }
void Chunk::DrawBlock(int, int, int, uint8_t) {}
void Chunk::DrawFace(Vector3, Vector3, Vector3, uint8_t) {}
void Chunk::CreateMeshTarget() {}
void Chunk::CloseMeshTarget() {}
Vector3Int Chunk::Base() const { return base_; }
Vector2 Chunk::Tile(uint8_t, int) { return {}; }
void Chunk::EmitFace(Vector3, Vector3, Vector3, uint8_t, FaceKind, Vector3Int) {}
void Chunk::CopyBlocks() {}

}  // namespace bh
