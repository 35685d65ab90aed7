#include "engine/render/internal/sky_pass.h"

#include <algorithm>
#include <cmath>
#include <glm/matrix.hpp>

#include "engine/core/parallel.h"
#include "engine/core/value_hash.h"

namespace eng::gl {
namespace {

constexpr int SKY_LUT_SIZE = 1024;  // texels from straight down to straight up
// Only surfaces this large (bounding radius, metres) stop the sky's light: a house, a wall, a
// hedge, a door; not the hero, a crate or the small things that move about.
constexpr float SKY_BLOCKER_RADIUS = 0.75f;
// After the solid boxes move (a door swings) the field is baked again once they have stood
// still this many frames.
constexpr int SKY_SETTLE_FRAMES = 8;
// Rows of the sky field a frame bakes in the background where no thread can be had.
constexpr int SKY_ROWS_PER_FRAME = 4;

bool same_sky(const Environment& a, const Environment& b) {
  return a.sky_top_color == b.sky_top_color && a.sky_horizon_color == b.sky_horizon_color &&
         a.sky_curve == b.sky_curve && a.ground_bottom_color == b.ground_bottom_color &&
         a.ground_horizon_color == b.ground_horizon_color && a.ambient_energy == b.ambient_energy;
}

double ms_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

struct SkyPass::Job {
  explicit Job(std::vector<SkyBlocker> b) : blockers(std::move(b)) {}
  ~Job() {
    if (thread.joinable()) thread.join();
  }
  // Laying out the solid space is work too: done where the rows are baked.
  SkyBake& start() {
    if (!bake) bake.emplace(blockers);
    return *bake;
  }
  std::vector<SkyBlocker> blockers;
  std::optional<SkyBake> bake;
  std::thread thread;  // none where threads cannot be had: the frames step the bake
  std::atomic<bool> finished{false};
  std::chrono::steady_clock::time_point begun;
};

SkyPass::SkyPass() = default;
SkyPass::~SkyPass() = default;

// --- The objects -------------------------------------------------------------------------------

bool SkyPass::make(std::string& error) {
  table_ = make_texture();
  glBindTexture(GL_TEXTURE_2D, table_.get());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SKY_SCREEN_W, SKY_SCREEN_H, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  set_clamped_filter(GL_LINEAR);
  table_fbo_ = make_framebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, table_fbo_.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, table_.get(), 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    error = "the sky's colour table cannot be drawn into";
    return false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  table_key_drawn_.clear();
  lut_ = make_texture();
  glBindTexture(GL_TEXTURE_2D, lut_.get());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, SKY_LUT_SIZE, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
  set_clamped_filter(GL_LINEAR);
  field_texture_ = make_texture();
  glBindTexture(GL_TEXTURE_2D, field_texture_.get());
  set_clamped_filter(GL_LINEAR);
  const std::uint8_t open_sky[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, open_sky);
  job_.reset();
  field_baked_ = false;
  field_ = SkyField{};
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

// --- The gradient and ambient ------------------------------------------------------------------

void SkyPass::update(const Environment& env, RenderStats& stats) {
  if (ambient_valid_ && same_sky(env, cached_)) return;
  ambient_ = sky_ambient(env);
  cached_ = env;
  ambient_valid_ = true;
  // The gradient by the view direction's height, texel centres from -1 to 1.
  lut_texels_.resize(SKY_LUT_SIZE);
  for (int i = 0; i < SKY_LUT_SIZE; ++i) {
    const float y = -1.0f + 2.0f * (float(i) + 0.5f) / float(SKY_LUT_SIZE);
    const glm::vec3 d(std::sqrt(std::max(0.0f, 1.0f - y * y)), y, 0.0f);
    lut_texels_[std::size_t(i)] = glm::vec4(sky_gradient(env, d), 1.0f);
  }
  glBindTexture(GL_TEXTURE_2D, lut_.get());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, SKY_LUT_SIZE, 1, GL_RGBA, GL_FLOAT, lut_texels_.data());
  ++stats.uploads;
}

// --- The sky field's bake ----------------------------------------------------------------------

void SkyPass::update_field(const FrameScene& scene, const std::vector<RegisteredMesh>& meshes,
                           bool background, RenderStats& stats) {
  // The large solid surfaces, by mesh and place: when they change and then stand still, the
  // field is baked anew from their boxes.
  ValueHash hash;
  for (const DrawItem& d : scene.draws) {
    if (d.transparent || !d.cast_shadow || d.radius < SKY_BLOCKER_RADIUS) continue;
    hash.mix_bytes(&d.mesh, sizeof d.mesh);
    hash.mix_bytes(&d.model, sizeof d.model);
  }
  const std::uint64_t key = hash.value();
  field_still_ = key == field_last_key_ ? field_still_ + 1 : 0;
  field_last_key_ = key;

  // A bake under way: the field drawn with stays the last one until it is done.
  if (job_) {
    bool finished = false;
    if (job_->thread.joinable()) {
      finished = job_->finished.load(std::memory_order_acquire);
      if (finished) job_->thread.join();
    } else {
      finished = job_->start().step(SKY_ROWS_PER_FRAME);
    }
    if (!finished) {
      stats.sky_bake_pending = true;
      return;
    }
    install_field(job_->bake->take(), stats);
    stats.sky_bake_ms = ms_since(job_->begun);
    job_.reset();
    return;
  }
  if (field_baked_ && (key == field_key_ || field_still_ < SKY_SETTLE_FRAMES)) return;

  const auto start = std::chrono::steady_clock::now();
  blockers_.clear();
  for (const DrawItem& d : scene.draws) {
    if (d.transparent || !d.cast_shadow || d.radius < SKY_BLOCKER_RADIUS) continue;
    const RegisteredMesh& m = meshes[d.mesh];
    const glm::vec3 c(d.model * glm::vec4(m.centre, 1.0f));
    const glm::mat3 a(d.model);
    const glm::vec3 h =
        glm::abs(a[0]) * m.half.x + glm::abs(a[1]) * m.half.y + glm::abs(a[2]) * m.half.z;
    blockers_.push_back({c - h, c + h});
  }
  field_baked_ = true;
  field_key_ = key;
  if (!background) {
    install_field(bake_sky_field(blockers_), stats);
    stats.sky_bake_ms = ms_since(start);
    return;
  }
  // On a thread of its own where there is one, else a few rows a frame; swapped in when done.
  job_ = std::make_unique<Job>(blockers_);
  job_->begun = start;
  Job* job = job_.get();
  // No thread to be had: the frames bake it.
  (void)start_thread(job_->thread, [job] {
    SkyBake& bake = job->start();
    (void)bake.step(bake.rows());
    job->finished.store(true, std::memory_order_release);
  });
  stats.sky_bake_pending = true;
}

void SkyPass::install_field(SkyField field, RenderStats& stats) {
  field_ = std::move(field);
  glActiveTexture(GL_TEXTURE0 + UNIT_SKY_FIELD);
  glBindTexture(GL_TEXTURE_2D, field_texture_.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (field_.empty()) {
    const std::uint8_t open_sky[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, open_sky);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, field_.width, field_.depth, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, field_.texels.data());
  }
  glActiveTexture(GL_TEXTURE0);
  ++stats.uploads;
}

// --- The screen colours and the sky's draw -----------------------------------------------------

float SkyPass::chord(const FrameUniforms& fu) {
  return 2.0f * std::sin(0.5f * std::max(fu.ground_bottom.w, 0.001f));
}

void SkyPass::update_table(const FrameUniforms& fu, const Programs& programs,
                           const PassTargets& targets, GLuint empty_vao, RenderStats& stats) {
  // Drawn again only when what it is made of changes: the sky, the sun, the fog, the grade.
  table_key_.clear();
  for (const glm::vec4* v : {&fu.sky_horizon, &fu.ground_bottom, &fu.ground_horizon, &fu.fog,
                             &fu.sun_direction, &fu.sun_color, &fu.grade})
    table_key_.insert(table_key_.end(), {v->x, v->y, v->z, v->w});
  table_key_.push_back(float(lut_texels_.size()));
  if (!lut_texels_.empty()) {
    for (const glm::vec4& t : {lut_texels_.front(), lut_texels_.back()})
      table_key_.insert(table_key_.end(), {t.x, t.y, t.z, t.w});
  }
  if (table_key_ == table_key_drawn_) return;
  table_key_drawn_ = table_key_;
  draw_table(programs, targets, chord(fu), empty_vao);
  ++stats.draw_calls;
}

void SkyPass::draw_table(const Programs& programs, const PassTargets& targets, float chord_,
                         GLuint empty_vao) const {
  apply(pass::SKY_TABLE, targets);
  glUseProgram(programs.sky_screen.get());
  glUniform3f(programs.u_sky_table, float(SKY_SCREEN_W), float(SKY_SCREEN_H), chord_);
  glActiveTexture(GL_TEXTURE0 + UNIT_SKY);
  glBindTexture(GL_TEXTURE_2D, lut_.get());
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(empty_vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void SkyPass::draw_sky(const Programs& programs, const PassTargets& targets, float chord_inverse,
                       GLuint empty_vao, const std::array<int, 4>* within) const {
  PassState state = pass::SKY;
  if (within) {
    state.scissor = true;
    state.scissor_box = *within;
  }
  apply(state, targets);
  glUseProgram(programs.sky.get());
  glUniform1f(programs.u_sky_chord_inverse, chord_inverse);
  glActiveTexture(GL_TEXTURE0 + UNIT_SKY_SCREEN);
  glBindTexture(GL_TEXTURE_2D, table_.get());
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(empty_vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  if (within) glDisable(GL_SCISSOR_TEST);
}

}  // namespace eng::gl
