#include "campaign/CameraControls.h"

namespace bh {

void CameraControls::Awake() {
  // The map looks its camera up as the main camera.
  gameObject().tag = "MainCamera";
  if (auto* c = gameObject().GetComponent<Camera>()) c->isMain = true;
}

void CameraControls::Start() {
  Transform& t = transform();
  if (defaultPosition.sqrMagnitude() >= 1e-10f) {
    t.SetPosition({defaultPosition.x, defaultPosition.y, t.position().z});
  }
  // The map's size comes from the box as authored; the box itself is then
  // replaced by the rectangle, whose centre anchors the limits.
  mapX = bounds.size().x;
  mapY = bounds.size().y;
  bounds = Bounds::FromMinMax({sizeX.x, sizeX.y, 0}, {sizeY.x, sizeY.y, 0});
  Vector3 c = bounds.center;

  Camera* cam = gameObject().GetComponent<Camera>();
  if (!cam) cam = Camera::main();
  vertExtent = cam ? cam->orthographicSize : 0.0f;
  const Screen& screen = Engine::Current().screen;
  horzExtent = screen.height != 0 ? vertExtent * float(screen.width) / float(screen.height) : 0.0f;

  minX = horzExtent - (mapX * 0.5f - c.x);
  maxX = (mapX * 0.5f + c.x) - horzExtent;
  minY = vertExtent - (mapY * 0.5f - c.y);
  maxY = (mapY * 0.5f + c.y) - vertExtent;
}

void CameraControls::Update() {
  DragCam();
  Clamp();
}

void CameraControls::DragCam() {
  const InputState& in = GameInput();
  if (in.touchCount() < 1) return;
  const Touch& first = in.GetTouch(0);
  if (first.phase != TouchPhase::Moved) return;
  touchPos = {first.deltaPosition.x, first.deltaPosition.y, 0};
  switch (dragAxes) {
    case DragAxes::XY:
      moveDir = {touchPos.x, touchPos.y, 0};
      break;
    case DragAxes::X:
      moveDir = {touchPos.x, 0, 0};
      break;
    case DragAxes::y:
      moveDir = {0, touchPos.y, 0};
      break;
  }
  // The map follows the finger, so the camera moves the other way.
  transform().Translate(-moveDir * dragSpeed * Time::deltaTime());
}

void CameraControls::Clamp() {
  Vector3 p = transform().position();
  // Minimum first: a view wider than the map settles on minX from below.
  if (p.x < minX)
    p.x = minX;
  else if (p.x > maxX)
    p.x = maxX;
  if (p.y < minY)
    p.y = minY;
  else if (p.y > maxY)
    p.y = maxY;
  transform().SetPosition(p);
}

}  // namespace bh
