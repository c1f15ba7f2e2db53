#include "level/ItemDropX.h"

namespace bh {

void ItemDropX::Start() {
  Random& rnd = SharedRandom();
  Vector3 own = transform().position();
  for (const ItemDrop& rule : itemDropSetting) {
    int a = rnd.Range(0, 100);
    if (a > rule.dropChance) continue;
    // Offsets only towards +x and +z: drops fan out to one side of the body.
    float dx = rnd.Range(0.0f, randomPosition);
    float dz = rnd.Range(0.0f, randomPosition);
    if (!rule.itemPrefab) continue;
    Engine::Current().Instantiate(rule.itemPrefab, {own.x + dx, own.y + dropUpward, own.z + dz},
                                  rule.itemPrefab.rotation);
  }
}

}  // namespace bh
