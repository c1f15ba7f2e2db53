// GPU copies of textures, refreshed when a texture's version changes.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>

#include "platform/engine/Components.h"

namespace bh::gl {

class GlTextureCache {
 public:
  GlTextureCache();
  ~GlTextureCache();
  // The texture name to bind; a plain white texture for none.
  GLuint Get(const std::shared_ptr<Texture>& tex);
  GLuint white() const { return white_; }
  void CollectGarbage();

 private:
  struct Entry {
    GLuint id = 0;
    uint64_t version = ~uint64_t(0);
    std::weak_ptr<Texture> owner;
  };
  std::unordered_map<const Texture*, Entry> textures_;
  GLuint white_ = 0;
};

}  // namespace bh::gl
