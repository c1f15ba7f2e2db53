#include "platform/backends/gl/GlTextureCache.h"

namespace bh::gl {

GlTextureCache::GlTextureCache() {
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  const uint8_t px[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Sampled as every other texture is (one texel reads the same either way):
  // a software driver builds a program anew for each set of sampler states,
  // and a white that wrapped cost two more builds in the first frame.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GlTextureCache::~GlTextureCache() {
  for (auto& [k, e] : textures_) glDeleteTextures(1, &e.id);
  glDeleteTextures(1, &white_);
}

GLuint GlTextureCache::Get(const std::shared_ptr<Texture>& tex) {
  if (!tex || tex->width <= 0 || tex->height <= 0 || tex->pixels.size() < size_t(tex->width) * size_t(tex->height))
    return white_;
  auto it = textures_.find(tex.get());
  if (it != textures_.end() && it->second.owner.lock() != tex) {
    glDeleteTextures(1, &it->second.id);
    textures_.erase(it);
    it = textures_.end();
  }
  if (it == textures_.end()) {
    it = textures_.emplace(tex.get(), Entry{}).first;
    it->second.owner = tex;
    glGenTextures(1, &it->second.id);
  }
  Entry& e = it->second;
  if (e.version != tex->version) {
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Our rows run bottom to top, as GL's do.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width, tex->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex->pixels.data());
    GLint filter = tex->nearestFilter ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    e.version = tex->version;
  }
  return e.id;
}

void GlTextureCache::CollectGarbage() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace bh::gl
