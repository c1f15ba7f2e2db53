/*
 * Keeps GPU buffers in step with CPU meshes, keyed by mesh address. Get finds or makes the entry
 * and calls Upload when the version differs; Upload packs the separate vertex arrays into one
 * interleaved buffer and filters the indices, and EnsureLines adds an edge list on demand, which
 * the next upload marks stale. A weak owner pointer tells a live mesh from a dead one whose
 * address was reused, and lets CollectGarbage free the rest. All of it, the destructor included,
 * needs the GL context current.
 */
#include "platform/backends/gl/GlMeshCache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <tuple>
#include <utility>

namespace bh::gl {

namespace {
// Clamping first keeps out-of-range colours from wrapping: 1.2 gives 255, and 0.5 gives 127.5,
// rounded to 128.
uint8_t ToByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// GL ignores zero names in glDeleteBuffers, so buffers that were not made need no test. The reset
// drops the deleted names, so nothing can free them twice.
void Free(GpuMesh& g) {
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  GLuint bufs[3] = {g.vbo, g.ibo, g.lineIbo};
  glDeleteBuffers(3, bufs);
  g = GpuMesh{};
}
}  // namespace

// Records into the bound vertex array and takes its data from the bound GL_ARRAY_BUFFER, so both
// must be bound first. Colour bytes are normalised: 255 reaches the shader as 1.0.
void SetupVertexLayout() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, nx)));
}

GlMeshCache::~GlMeshCache() {
  for (auto& [k, g] : meshes_) Free(g);
}

// The returned pointer survives other inserts, since unordered_map keeps its elements in place,
// but not the erasing of its entry here or in CollectGarbage.
GpuMesh* GlMeshCache::Get(const std::shared_ptr<Mesh>& mesh) {
  if (!mesh) return nullptr;
  auto it = meshes_.find(mesh.get());
  if (it != meshes_.end() && it->second.owner.lock() != mesh) {
    // Same address, different mesh: the old one is gone.
    Free(it->second);
    meshes_.erase(it);
    it = meshes_.end();
  }
  if (it == meshes_.end()) {
    it = meshes_.emplace(mesh.get(), GpuMesh{}).first;
    it->second.owner = mesh;
  }
  GpuMesh& g = it->second;
  if (g.version != mesh->version) Upload(g, *mesh);
  return &g;
}

void GlMeshCache::Upload(GpuMesh& g, const Mesh& m) {
  ++uploads;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    SetupVertexLayout();
    // The vertex array remembers this binding, unlike that of GL_ARRAY_BUFFER, which the other
    // branch has to bind again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  } else {
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  }
  const size_t n = m.vertices.size();
  scratch_.resize(n);
  bool allWhite = true;
  // An array whose length differs from the vertex count is treated as absent, so the loop cannot
  // read past it. The defaults are zero UVs, opaque white and a normal along +y.
  const bool hasUv = m.uv.size() == n, hasColor = m.colors.size() == n, hasNormal = m.normals.size() == n;
  for (size_t i = 0; i < n; ++i) {
    Vertex& v = scratch_[i];
    v.x = m.vertices[i].x;
    v.y = m.vertices[i].y;
    v.z = m.vertices[i].z;
    if (hasUv) {
      v.u = m.uv[i].x;
      v.v = m.uv[i].y;
    } else {
      v.u = v.v = 0;
    }
    if (hasColor) {
      const Color& c = m.colors[i];
      v.r = ToByte(c.r);
      v.g = ToByte(c.g);
      v.b = ToByte(c.b);
      v.a = ToByte(c.a);
      // The AND is 255 only when all three bytes are: 255, 254, 255 gives 254. Alpha has no say,
      // and a mesh without colours counts as white.
      allWhite = allWhite && (v.r & v.g & v.b) == 255;
    } else {
      v.r = v.g = v.b = v.a = 255;
    }
    if (hasNormal) {
      v.nx = m.normals[i].x;
      v.ny = m.normals[i].y;
      v.nz = m.normals[i].z;
    } else {
      v.nx = v.nz = 0;
      v.ny = 1;
    }
  }
  g.lambert = allWhite;
  // Orphan and refill: the driver need not wait for frames still using the old data.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n * sizeof(Vertex)), scratch_.data(), GL_STATIC_DRAW);
  // Indices that point past the vertices would read outside the buffer; drop
  // such triangles rather than hand them to the driver.
  size_t count = m.triangles.size() / 3 * 3;
  // Stops at the first bad index; only a mesh that has one pays for the filtered copy.
  bool valid = true;
  for (size_t i = 0; i < count && valid; ++i) valid = m.triangles[i] >= 0 && size_t(m.triangles[i]) < n;
  std::vector<uint32_t> cleaned;
  const int* src = m.triangles.data();
  if (!valid) {
    for (size_t t = 0; t < count; t += 3) {
      bool ok = true;
      for (int k = 0; k < 3; ++k) ok = ok && src[t + k] >= 0 && size_t(src[t + k]) < n;
      if (ok)
        for (int k = 0; k < 3; ++k) cleaned.push_back(uint32_t(src[t + k]));
    }
    count = cleaned.size();
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  // With 65535 vertices the highest index is 65534, so 16 bits are enough and halve the index
  // memory.
  if (n <= 65535) {
    idx16_.resize(count);
    for (size_t i = 0; i < count; ++i) idx16_[i] = uint16_t(valid ? src[i] : int(cleaned[i]));
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count * 2), idx16_.data(), GL_STATIC_DRAW);
    g.indexType = GL_UNSIGNED_SHORT;
  } else if (valid) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count * 4), src, GL_STATIC_DRAW);
    g.indexType = GL_UNSIGNED_INT;
  } else {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count * 4), cleaned.data(), GL_STATIC_DRAW);
    g.indexType = GL_UNSIGNED_INT;
  }
  g.indexCount = GLsizei(count);
  g.version = m.version;
  // The edge list came from the old vertices and indices, so EnsureLines must build it again.
  g.linesBuilt = false;
  glBindVertexArray(0);
}

void GlMeshCache::EnsureLines(GpuMesh& g, const Mesh& m) {
  if (g.linesBuilt) return;
  g.linesBuilt = true;
  const size_t n = m.vertices.size();
  // Edge -> the normals of the triangles that share it (by position, since
  // faces do not share vertices).
  auto key = [&](int a) {
    // Positions snap to a grid of 1/1024 so that corners equal but for rounding get one key: x =
    // 1.5 becomes 1536.
    const Vector3& p = m.vertices[size_t(a)];
    return std::make_tuple(std::lround(p.x * 1024), std::lround(p.y * 1024), std::lround(p.z * 1024));
  };
  using P = decltype(key(0));
  std::map<std::pair<P, P>, std::vector<Vector3>> edges;
  std::map<std::pair<P, P>, std::pair<int, int>> firstIdx;
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    int v[3] = {m.triangles[t], m.triangles[t + 1], m.triangles[t + 2]};
    bool ok = true;
    for (int k : v) ok = ok && k >= 0 && size_t(k) < n;
    if (!ok) continue;
    Vector3 nrm = Vector3::Cross(m.vertices[size_t(v[1])] - m.vertices[size_t(v[0])],
                                 m.vertices[size_t(v[2])] - m.vertices[size_t(v[0])])
                      .normalized();
    for (int e = 0; e < 3; ++e) {
      int a = v[e], b = v[(e + 1) % 3];
      P ka = key(a), kb = key(b);
      // The smaller key goes first, so an edge walked as a-b by one triangle and b-a by its
      // neighbour lands in one entry.
      auto k = ka < kb ? std::make_pair(ka, kb) : std::make_pair(kb, ka);
      edges[k].push_back(nrm);
      firstIdx.emplace(k, std::make_pair(a, b));
    }
  }
  std::vector<uint32_t> lines;
  for (auto& [k, normals] : edges) {
    // A dot product of 0.999 is an angle of about 2.6 degrees. Edges with one triangle, or with
    // three or more, are kept whatever their normals.
    bool flatDiagonal = normals.size() == 2 && Vector3::Dot(normals[0], normals[1]) > 0.999f;
    if (flatDiagonal) continue;
    lines.push_back(uint32_t(firstIdx[k].first));
    lines.push_back(uint32_t(firstIdx[k].second));
  }
  if (!g.lineIbo) glGenBuffers(1, &g.lineIbo);
  // An element buffer bound while a vertex array is bound would replace that array's triangle
  // indices.
  glBindVertexArray(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.lineIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(lines.size() * 4), lines.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  g.lineCount = GLsizei(lines.size());
}

void GlMeshCache::CollectGarbage() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.owner.expired()) {
      Free(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace bh::gl
