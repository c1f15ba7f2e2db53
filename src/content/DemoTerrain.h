// A small block patch meshed like a world chunk (same faces, tiles, face
// colours and shade rule), so the renderer and the screenshots have real
// terrain to draw before the sandbox scene exists.
#pragma once

#include <array>
#include <cstdint>

#include "platform/Components.h"

namespace bh::content {

class DemoTerrain {
 public:
  static constexpr int kSize = 16;
  // The demo layout (grass over soil and stone, a tree, plants, a pillar and
  // a roof), or an empty patch to fill by hand.
  explicit DemoTerrain(bool demoLayout = true);

  uint8_t Get(int x, int y, int z) const;
  void Set(int x, int y, int z, uint8_t id);
  // Leaves hide what is behind them only in the fast mode (mode 0).
  void BuildMesh(Mesh& mesh, int graphicsMode) const;

 private:
  bool SeeThrough(int x, int y, int z, int graphicsMode) const;
  bool Shaded(int x, int y, int z) const;
  std::array<uint8_t, kSize * kSize * kSize> blocks_{};
};

}  // namespace bh::content
