/*
 * Writes the GLSL declarations of the uniform blocks from the UNIFORM_BLOCKS table, once on the
 * first call; later calls return the same string.
 */
#include "engine/render/internal/frame_uniforms.h"

namespace eng {

const std::string& uniform_blocks_glsl() {
  static const std::string glsl = [] {
    std::string out;
    for (const UniformBlock& b : UNIFORM_BLOCKS) {
      out += "layout(std140) uniform " + std::string(b.name) + " {\n";
      for (std::size_t i = 0; i < b.member_count; ++i) {
        const UniformMember& m = b.members[i];
        out += "  " + std::string(m.type) + " " + m.name;
        // A count of 0 marks a plain member, while 4 appends [4].
        if (m.count > 0) out += "[" + std::to_string(m.count) + "]";
        out += ";\n";
      }
      out += "};\n";
    }
    return out;
  }();
  return glsl;
}

}  // namespace eng
