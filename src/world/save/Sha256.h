// SHA-256, used by the tools to fingerprint a world's blocks.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace bh::save {

class Sha256 {
 public:
  Sha256();
  void Update(std::span<const uint8_t> data);
  std::array<uint8_t, 32> Finish();

  static std::string Hex(std::span<const uint8_t> data);

 private:
  void Block(const uint8_t* p);
  std::array<uint32_t, 8> h_;
  std::array<uint8_t, 64> buf_{};
  size_t bufLen_ = 0;
  uint64_t total_ = 0;
};

}  // namespace bh::save
