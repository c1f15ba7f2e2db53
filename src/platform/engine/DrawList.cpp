#include "platform/engine/DrawList.h"

#include <algorithm>
#include <cstring>

namespace bh::render {

void DrawList::PointerIndex::Reset(size_t count) {
  size_t size = 16;
  while (size < count * 2) size *= 2;
  slots_.assign(size, Slot{});
  mask_ = size - 1;
  count_ = 0;
}

size_t DrawList::PointerIndex::Home(const void* key) const {
  // Heap addresses share their low bits; a multiply spreads the rest.
  return size_t((uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
}

void DrawList::PointerIndex::Put(const void* key, int value) {
  if ((count_ + 1) * 2 > slots_.size()) {
    std::vector<Slot> was = std::move(slots_);
    Reset(was.size());  // twice the slots
    for (const Slot& s : was)
      if (s.key) Put(s.key, s.value);
  }
  size_t i = Home(key);
  while (slots_[i].key && slots_[i].key != key) i = (i + 1) & mask_;
  if (!slots_[i].key) ++count_;
  slots_[i] = {key, value};
}

int DrawList::PointerIndex::Get(const void* key) const {
  if (slots_.empty()) return -1;
  for (size_t i = Home(key); slots_[i].key; i = (i + 1) & mask_)
    if (slots_[i].key == key) return slots_[i].value;
  return -1;
}

DrawList::Pose DrawList::Pose::Of(const Transform& t) {
  Pose p;
  static_assert(sizeof(Vector3) == 3 * sizeof(float) && sizeof(Quaternion) == 4 * sizeof(float));
  std::memcpy(p.v, &t.localPosition, sizeof(Vector3));
  std::memcpy(p.v + 3, &t.localRotation, sizeof(Quaternion));
  std::memcpy(p.v + 7, &t.localScale, sizeof(Vector3));
  return p;
}

bool DrawList::Pose::operator==(const Pose& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }

void DrawList::Rescan(Engine& engine) {
  // What was known about an object, a component or a transform still alive
  // carries over, so a chunk streamed in does not make the other 599
  // recompute their matrices.
  // The lists and tables of the last rescan are reused, so a rescan of a
  // scene that kept its size allocates nothing.
  std::swap(tracked_, trackedBefore_);
  std::swap(links_, linksBefore_);
  std::vector<Tracked>& old = trackedBefore_;
  std::vector<Link>& oldLinks = linksBefore_;
  tracked_.clear();
  links_.clear();
  const std::vector<GameObject*> objects = engine.AllActiveObjects();
  oldByObject_.Reset(old.size());
  for (size_t i = 0; i < old.size(); ++i) oldByObject_.Put(old[i].object, int(i));
  oldLinkOf_.Reset(oldLinks.size());
  for (size_t i = 0; i < oldLinks.size(); ++i) oldLinkOf_.Put(oldLinks[i].transform, int(i));
  linkOf_.Reset(objects.size());  // every transform on a chain is an active object's
  auto link = [&](auto& self, const Transform& tr) -> int {
    if (int known = linkOf_.Get(&tr); known >= 0) return known;
    const int parent = tr.parent() ? self(self, *tr.parent()) : -1;
    Link l{&tr, tr.life(), parent, {}, true, true};
    // The same live transform under the same parent keeps the pose it was
    // last seen with; anything else is new to the list.
    if (int before = oldLinkOf_.Get(&tr); before >= 0) {
      const Link& was = oldLinks[size_t(before)];
      const Transform* wasParent = was.parent >= 0 ? oldLinks[size_t(was.parent)].transform : nullptr;
      if (!was.life.expired() && wasParent == tr.parent()) {
        l.pose = was.pose;
        l.fresh = false;
      }
    }
    links_.push_back(l);
    const int index = int(links_.size() - 1);
    linkOf_.Put(&tr, index);
    return index;
  };
  for (GameObject* o : objects) {
    if (o->destroyRequested()) continue;
    auto* mf = o->GetComponent<MeshFilter>();
    auto* r = o->GetComponent<Renderer>();
    if (!mf || !r) continue;
    Tracked t;
    // Live components at the same addresses are the same components.
    if (int before = oldByObject_.Get(o); before >= 0) {
      Tracked& was = old[size_t(before)];
      if (was.filter == mf && was.renderer == r && !was.filterLife.expired() && !was.rendererLife.expired())
        t = std::move(was);
    }
    if (t.object == nullptr) {
      t.object = o;
      t.filter = mf;
      t.renderer = r;
      t.filterLife = mf->life();
      t.rendererLife = r->life();
    }
    t.link = link(link, o->transform());
    tracked_.push_back(std::move(t));
  }
  old.clear();
  oldLinks.clear();
}

void DrawList::Update(Engine& engine) {
  // The objects that can draw are looked up again only when the scene's
  // structure changed (which every destroy, re-parent and activation does);
  // every frame each of them is checked for what can change without that
  // (mesh, renderer state, pose) and redone only then.
  bool listChanged = false;
  if (engine.structureVersion() != trackedStructure_) {
    trackedStructure_ = engine.structureVersion();
    Rescan(engine);
    listChanged = true;
  }
  for (Link& l : links_) {
    const Pose now = Pose::Of(*l.transform);
    const bool moved = l.fresh || !(now == l.pose);
    if (moved) l.pose = now;
    l.fresh = false;
    l.moved = moved || (l.parent >= 0 && links_[size_t(l.parent)].moved);
  }
  for (Tracked& t : tracked_) {
    const bool wasDrawn = t.drawn;
    const Material* wasMaterial = t.item.material;
    Refresh(t);
    if (t.drawn != wasDrawn || (t.drawn && t.item.material != wasMaterial)) listChanged = true;
  }
  if (!listChanged) return;
  // Kept in material order (stable), so the solid list of any camera comes
  // out grouped without sorting it each frame; it only changes on a rescan
  // or when a renderer's material is swapped.
  bool sorted = true;
  const Material* last = nullptr;
  for (const Tracked& t : tracked_) {
    if (!t.drawn) continue;
    if (last && t.item.material < last) sorted = false;
    last = t.item.material;
  }
  if (!sorted)
    std::stable_sort(tracked_.begin(), tracked_.end(),
                     [](const Tracked& a, const Tracked& b) { return a.item.material < b.item.material; });
  items_.clear();
  for (const Tracked& t : tracked_)
    if (t.drawn) items_.push_back(&t.item);
}

void DrawList::Refresh(Tracked& t) {
  t.drawn = false;
  MeshFilter* mf = t.filter;
  Renderer* r = t.renderer;
  const std::shared_ptr<Mesh>& mesh = mf->mesh;
  // Whatever moves while it is not drawn is caught up when it is again.
  if (!mesh || mesh->vertices.empty() || !r->enabled || !r->material) {
    t.placed = false;
    return;
  }
  bool changed = t.mesh.owner_before(mesh) || mesh.owner_before(t.mesh) || t.meshVersion != mesh->version;
  if (changed) {
    void* g = uploader_.Upload(mesh);
    if (!g) {
      t.placed = false;
      return;
    }
    t.mesh = mesh;
    t.meshVersion = mesh->version;
    t.item.gpu = g;
    t.item.mesh = mesh.get();
  }
  changed = changed || !t.placed || links_[size_t(t.link)].moved;
  DrawItem& it = t.item;
  it.material = r->material.get();
  it.renderer = r;
  if (changed) {
    Transform& tr = t.object->transform();
    it.model = Mat4::TRS(tr.position(), tr.rotation(), tr.lossyScale());
    Bounds b = mesh->bounds;
    if (b.extents == Vector3{} && mesh->vertices.size() > 1) {
      // Bounds never computed: take them from the vertices.
      Bounds fresh = Bounds::FromMinMax(mesh->vertices[0], mesh->vertices[0]);
      for (const Vector3& v : mesh->vertices) fresh.Encapsulate(v);
      b = fresh;
    }
    TransformBounds(it.model, b, it.center, it.extents);
  }
  it.sortKey = 0;
  t.drawn = true;
  t.placed = true;
}

bool DrawList::Cull(const Frustum& view, std::vector<const DrawItem*>& visible, int& culled) const {
  visible.clear();
  bool shadowed = false;
  int out = 0;
  for (const DrawItem* it : items_) {
    if (!view.Intersects(it->center, it->extents) || it->renderer->fade <= 0.0f) {
      ++out;
      continue;
    }
    visible.push_back(it);
    shadowed = shadowed || (it->material->receivesShadows && it->renderer->receiveShadows);
  }
  culled += out;
  return shadowed;
}

void DrawList::Split(const std::vector<const DrawItem*>& visible, Vector3 eye, std::vector<const DrawItem*>& solid,
                     std::vector<const DrawItem*>& blended) {
  solid.clear();
  blended.clear();
  for (const DrawItem* it : visible) (it->material->kind == MaterialKind::Transparent ? blended : solid).push_back(it);
  // The items are the list's own (tracked_), so their sort key is ours to write.
  for (const DrawItem* it : visible) const_cast<DrawItem*>(it)->sortKey = (it->center - eye).sqrMagnitude();
  // Solid ones near to far within each material's run: the depth test then
  // turns away what lies behind before it is shaded (hills behind hills, caves
  // under the ground), which on a software rasteriser is most of a frame.
  for (auto run = solid.begin(); run != solid.end();) {
    auto end = std::find_if(run, solid.end(), [&](const DrawItem* it) { return it->material != (*run)->material; });
    std::stable_sort(run, end, [](const DrawItem* a, const DrawItem* b) { return a->sortKey < b->sortKey; });
    run = end;
  }
  if (blended.empty()) return;
  std::stable_sort(blended.begin(), blended.end(),
                   [](const DrawItem* a, const DrawItem* b) { return a->sortKey > b->sortKey; });
}

}  // namespace bh::render
