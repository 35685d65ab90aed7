/*
 * Turns the scene's text signs into instanced quads, grouped by atlas page. A frame runs gather(),
 * which fills pages_, then put(), which appends those records to the shared texels and notes in
 * first_ where each page starts, then draw(), which needs both. The index into pages_ and first_
 * is the atlas page number. sweep() belongs after draw(), because it may drop the atlas pages
 * those numbers refer to.
 */
#include "engine/render/internal/label_pass.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/internal/gpu_mesh.h"

namespace eng::gl {
namespace {

float longest_axis(const glm::mat4& m) {
  return std::max(
      {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

}  // namespace

void LabelPass::make(RenderStats& stats) {
  // The sign quad: corners 0..1, counter-clockwise seen from the sign's front (+z).
  const float corners[8] = {0, 0, 1, 0, 0, 1, 1, 1};
  quad_ = make_buffer();
  vao_ = make_vertex_array();
  glBindVertexArray(vao_.get());
  glBindBuffer(GL_ARRAY_BUFFER, quad_.get());
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  point_attribute(0, 2, 0, 0, stats);
  glBindVertexArray(0);
}

void LabelPass::gather(const FrameScene& scene, const Frustum& view, const ColorGrade& grade,
                       RenderStats& stats) {
  const std::size_t rasterized = atlas_.rasterized();
  // Empties the lists but keeps them, so a page without signs this frame stays in place as an
  // empty entry.
  for (auto& page : pages_) page.clear();
  for (const LabelItem& item : scene.labels) {
    // Placing comes before the view test: it gives the size the test needs, and it marks signs out
    // of view as seen, so that sweep() keeps them.
    const LabelAtlas::Placement* p = atlas_.place(*item.label);
    if (!p) continue;
    Instance inst;
    // Moving before scaling keeps the offset in metres, and the matrix's last column becomes the
    // quad's centre in the world.
    inst.model = glm::scale(glm::translate(item.world, glm::vec3(p->offset, 0.0f)),
                            glm::vec3(p->size, 1.0f));
    const glm::vec3 centre(inst.model[3]);
    if (!view.sees(centre, 0.5f * glm::length(p->size) * longest_axis(item.world))) continue;
    inst.rect = p->rect;
    // Signs are not lit: their colours are stored as what the grading turns back into them.
    const Label3D& l = *item.label;
    inst.fill = glm::vec4(ungrade(grade, glm::vec3(l.modulate)), l.modulate.a);
    inst.outline = glm::vec4(ungrade(grade, glm::vec3(l.outline_modulate)), l.outline_modulate.a);
    if (pages_.size() <= p->page) pages_.resize(p->page + 1);
    pages_[p->page].push_back(inst);
  }
  // Placing may have drawn into the pages, so their mip levels are remade once here, after the
  // last sign.
  atlas_.finish();
  stats.uploads += int(atlas_.rasterized() - rasterized);
}

void LabelPass::place_all(const FrameScene& scene) {
  for (const LabelItem& item : scene.labels) (void)atlas_.place(*item.label);
  atlas_.finish();
  glBindTexture(GL_TEXTURE_2D, 0);
}

void LabelPass::put(std::vector<glm::vec4>& texels) {
  first_.clear();
  for (const auto& page : pages_) {
    // Empty pages get an entry too, to keep the indices in step. With 100 texels already there and
    // two signs on page 0, page 1 starts at 100 + 2 * 7 = 114.
    first_.push_back(GLint(texels.size()));
    for (const Instance& l : page)
      texels.insert(texels.end(),
                    {l.model[0], l.model[1], l.model[2], l.model[3], l.rect, l.fill, l.outline});
  }
}

void LabelPass::begin(const Programs& programs, const PassTargets& targets, GLuint atlas) const {
  apply(pass::LABELS, targets);
  glUseProgram(programs.label.get());
  glBindVertexArray(vao_.get());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas);
}

void LabelPass::draw(const Programs& programs, const PassTargets& targets,
                     RenderStats& stats) const {
  // With no signs at all, no GL state is touched.
  auto first =
      std::find_if(pages_.begin(), pages_.end(), [](const auto& page) { return !page.empty(); });
  if (first == pages_.end()) return;
  begin(programs, targets, atlas_.page_texture(std::size_t(first - pages_.begin())));
  for (std::size_t page = 0; page < pages_.size(); ++page) {
    const GLsizei n = GLsizei(pages_[page].size());
    if (n == 0) continue;
    glBindTexture(GL_TEXTURE_2D, atlas_.page_texture(page));
    // gl_InstanceID starts at 0 in each draw, so the page's first texel has to come from this
    // uniform.
    glUniform1i(programs.u_label_first, first_[page]);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, n);
    ++stats.draw_calls;
    stats.labels += n;
    stats.triangles += 2 * std::int64_t(n);
  }
}

}  // namespace eng::gl
