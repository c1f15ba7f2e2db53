// GPU copies of meshes: one vertex array per mesh, uploaded the first time it
// is drawn and again only when its version changes (a rebuilt chunk). Copies
// of meshes that are gone are freed every few frames.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Components.h"

namespace bh::gl {

// The vertex layout every world draw uses.
struct Vertex {
  float x, y, z;
  float u, v;
  uint8_t r, g, b, a;
  float nx, ny, nz;
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0, lineIbo = 0;
  GLsizei indexCount = 0, lineCount = 0;
  GLenum indexType = GL_UNSIGNED_SHORT;
  uint64_t version = ~uint64_t(0);
  // Meshes without their own shading in vertex colours (all white) take
  // light by the angle of their faces; chunks carry their face shading.
  bool lambert = true;
  bool linesBuilt = false;
  std::weak_ptr<Mesh> owner;
};

void SetupVertexLayout();

class GlMeshCache {
 public:
  ~GlMeshCache();
  // The GPU copy, uploaded if new or changed.
  GpuMesh* Get(const std::shared_ptr<Mesh>& mesh);
  // Outline edges for wireframe drawing: every triangle edge except the
  // diagonals shared by two triangles of one flat quad.
  void EnsureLines(GpuMesh& g, const Mesh& mesh);
  void Upload(GpuMesh& g, const Mesh& mesh);
  void CollectGarbage();
  size_t size() const { return meshes_.size(); }
  long uploads = 0;

 private:
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::vector<Vertex> scratch_;
  std::vector<uint16_t> idx16_;
};

}  // namespace bh::gl
