// A --script file from any bytes: parsed, then played through the input
// mapper to its end as a headless run plays it.
#include <cstdint>
#include <limits>
#include <string>

#include "platform/core/Log.h"
#include "platform/input/InputMapper.h"
#include "platform/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bh::Log log;
  bh::sdl::InputScript script =
      bh::sdl::InputScript::Parse(std::string(reinterpret_cast<const char*>(data), size), log);
  bh::sdl::InputMapper mapper;
  for (double t = 0; t < 60 && !script.finished(); t += 0.5) script.Apply(t, mapper);
  script.Apply(std::numeric_limits<double>::infinity(), mapper);
  return 0;
}
