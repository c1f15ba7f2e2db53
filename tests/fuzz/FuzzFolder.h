// A scratch folder for the targets that read a file by name: made once per
// run, emptied before each input so nothing one input left changes the next.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bh::fuzz {

inline const std::filesystem::path& Folder() {
  static const std::filesystem::path dir = [] {
    // On a memory file system where there is one: the readers flush what
    // they write, which on a disk costs more than the input itself.
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                               : std::filesystem::temp_directory_path();
    std::string pattern = (base / "bh-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    std::filesystem::path made(pattern);
    // Removed at exit; a crash leaves it for the one who looks at the crash.
    static struct Remover {
      std::filesystem::path p;
      ~Remover() {
        std::error_code ec;
        std::filesystem::remove_all(p, ec);
      }
    } remover{made};
    return made;
  }();
  return dir;
}

// Empties the folder and writes `name` in it with the input's bytes.
inline std::filesystem::path WriteInput(const std::string& name, const uint8_t* data, size_t size) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(Folder(), ec)) std::filesystem::remove_all(e.path(), ec);
  std::filesystem::path file = Folder() / name;
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return file;
}

}  // namespace bh::fuzz
