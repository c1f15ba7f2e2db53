// The level map's orthographic camera: one-finger drag, kept inside the map,
// opened at the start position the map chose.
#pragma once

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh {

enum class DragAxes { XY = 0, X = 1, y = 2 };
enum class CameraPosition { SaveCurrent = 0, WithNextLevel = 1 };

class CameraControls : public Behaviour {
 public:
  const char* KindName() const override { return "CameraControls"; }
  float dragSpeed = 100.0f;
  Vector2 sizeX{-15.0f, -10.0f};
  Vector2 sizeY{15.0f, 10.0f};
  DragAxes dragAxes = DragAxes::XY;
  CameraPosition cameraPosition = CameraPosition::SaveCurrent;
  Bounds bounds;
  Vector3 defaultPosition;

  Vector3 dragOrigin;
  Vector3 touchPos;
  Vector3 moveDir;
  float mapX = 0, mapY = 0;
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  float vertExtent = 0, horzExtent = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void DragCam();

 private:
  void Clamp();
};

}  // namespace bh
