// Uniform locations are found once per program and name; a program built
// again must not answer with what the one before it had.
#include <gtest/gtest.h>

#include "gl/GlTestContext.h"
#include "platform/backends/gl/GlProgram.h"

namespace bh {
namespace {

constexpr const char* kFragment = "out vec4 oColor;\nvoid main() { oColor = vec4(1.0); }\n";

TEST(GlProgram, LocationsFollowTheProgramTheyWereFoundIn) {
  BH_REQUIRE_GL(window);
  Log log;
  gl::GlProgram p, q;
  ASSERT_TRUE(
      p.Build("first", "uniform vec4 uA;\nuniform vec4 uB;\nvoid main() { gl_Position = uA + uB; }\n", kFragment, log));
  ASSERT_TRUE(q.Build("other", "uniform vec4 uB;\nvoid main() { gl_Position = uB; }\n", kFragment, log));
  const GLint a = p.Uniform<"uA">(), b = p.Uniform<"uB">();
  EXPECT_NE(a, -1);
  EXPECT_EQ(a, glGetUniformLocation(p.id(), "uA"));
  EXPECT_EQ(b, glGetUniformLocation(p.id(), "uB"));
  EXPECT_EQ(p.Uniform<"uA">(), a) << "asked again";
  EXPECT_EQ(q.Uniform<"uB">(), glGetUniformLocation(q.id(), "uB")) << "one name, two programs";
  EXPECT_EQ(q.Uniform<"uA">(), -1) << "a name the program does not have";
  EXPECT_EQ(q.Uniform<"uA">(), -1);

  // Built again with other uniforms: nothing found in the old program holds.
  ASSERT_TRUE(p.Build("second", "uniform vec4 uC;\nuniform vec4 uB;\nvoid main() { gl_Position = uC * uB; }\n",
                      kFragment, log));
  EXPECT_EQ(p.Uniform<"uA">(), -1) << "gone from the new program";
  EXPECT_EQ(p.Uniform<"uB">(), glGetUniformLocation(p.id(), "uB"));
  EXPECT_NE(p.Uniform<"uC">(), -1);
  EXPECT_EQ(p.Uniform<"uC">(), glGetUniformLocation(p.id(), "uC"));

  // A failed build leaves no program behind and finds nothing.
  EXPECT_FALSE(p.Build("broken", "void main() { gl_Position = undeclared; }\n", kFragment, log));
  EXPECT_EQ(p.id(), 0u);
}

}  // namespace
}  // namespace bh
