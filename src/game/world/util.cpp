/*
 * Makes the materials, noise images and ready-placed scene nodes that world-building code puts
 * together. The builders go through one placing helper, and some are built from others: a solid is
 * a collider with a box inside, a paved box is a box given a new mesh. Noise images take a longer
 * path: a lookup in a process-wide list, then, on a miss, generation outside the lock, then a
 * second look under the lock before the image is kept. That list and its mutex are the shared
 * state. Calling prepare_noise() first fills the list in parallel, so that later noise materials
 * find their images ready.
 */
#include "game/world/util.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include <glm/common.hpp>

#include "engine/core/color_byte.h"
#include "engine/core/noise.h"
#include "engine/core/parallel.h"
#include "engine/render/mesh.h"
#include "game/assets.h"

namespace game {
namespace {

// Places a new node of type T as the last child of `parent`.
template <class T>
T* place(eng::Node* parent, const glm::vec3& pos, float rot_y = 0.0f) {
  T* node = parent->add<T>();
  node->set_position(pos);
  // A turn of zero is not written, which leaves the new node its default rotation.
  if (rot_y != 0.0f) node->set_rotation({0.0f, rot_y, 0.0f});
  return node;
}

}  // namespace

eng::MaterialRef Util::mat(const glm::vec3& color, float rough, float metal) {
  auto m = std::make_shared<eng::Material>();
  m->albedo = glm::vec4(color, 1.0f);
  m->roughness = rough;
  m->metallic = metal;
  return m;
}

eng::MaterialRef Util::emissive(const glm::vec3& color, float energy) {
  auto m = std::make_shared<eng::Material>();
  m->albedo = glm::vec4(color, 1.0f);
  m->emission_enabled = true;
  m->emission = color;
  m->emission_energy = energy;
  m->roughness = 0.4f;
  m->metallic = 0.0f;
  return m;
}

namespace {

constexpr int NOISE_SIZE = Util::NOISE_SIZE;
constexpr std::uint32_t NOISE_SEED = Util::NOISE_SEED;
constexpr int NOISE_OCTAVES = Util::NOISE_OCTAVES;

// The image repeats over a surface: its field wraps at its edges, so that the copies join without
// a seam.
eng::FractalNoise tiled_noise(float freq) {
  // Whole images and parallel bands both get their seed, octaves and tiling here. If the two
  // differed, prepare_noise() would keep an image unlike the one make_noise_image() gives for the
  // same arguments.
  eng::FractalNoise noise(NOISE_SEED, freq, NOISE_OCTAVES);
  noise.set_tile(NOISE_SIZE);
  return noise;
}

// Rows [first, first + count) of a noise image: the noise blends `base` into `variation`.
void noise_rows(const eng::FractalNoise& noise, const glm::vec3& base, const glm::vec3& variation,
                int first, int count, std::uint8_t* rgb) {
  std::vector<float> samples(std::size_t(NOISE_SIZE) * std::size_t(count));
  noise.fill_rows(NOISE_SIZE, first, count, samples.data());
  const glm::vec3 span = variation - base;
  // `rgb` is the start of the whole image, not of the band, so the offset skips the rows above at
  // three bytes a pixel: with first = 96, writing starts at byte 96 * 256 * 3 = 73728.
  std::uint8_t* out = rgb + std::size_t(first) * NOISE_SIZE * 3;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Moves a sample from -1..1 to 0..1: -1 gives `base`, 0 the colour halfway, 1 gives
    // `variation`.
    const float n = (samples[i] + 1.0f) * 0.5f;
    const glm::vec3 c = base + span * n;
    out[i * 3 + 0] = eng::to_byte(c.r);
    out[i * 3 + 1] = eng::to_byte(c.g);
    out[i * 3 + 2] = eng::to_byte(c.b);
  }
}

std::shared_ptr<eng::Texture> blank_noise_image() {
  auto tex = std::make_shared<eng::Texture>();
  tex->width = NOISE_SIZE;
  tex->height = NOISE_SIZE;
  // Full size from the start, 196608 bytes, so that bands on different threads can write their
  // rows without the buffer being resized under them.
  tex->rgb.resize(std::size_t(NOISE_SIZE) * NOISE_SIZE * 3);
  return tex;
}

// The images made so far in the process, by their arguments.
struct Made {
  glm::vec3 base, variation;
  float freq;
  std::shared_ptr<const eng::Texture> texture;
};
// Guards made_images. It is not recursive and keep() takes it itself, so a caller must have
// released it before calling keep().
std::mutex made_guard;
// Entries are only appended, so an image once kept stays until the process ends.
std::vector<Made> made_images;

// Under made_guard.
std::shared_ptr<const eng::Texture> made_already(const glm::vec3& base, const glm::vec3& variation,
                                                 float freq) {
  // The floats are compared exactly: a frequency that differs in its last bit counts as another
  // image.
  for (const Made& m : made_images)
    if (m.base == base && m.variation == variation && m.freq == freq) return m.texture;
  return nullptr;
}

// Keeps `tex` as the image of these arguments unless another thread kept one meanwhile, and
// gives the one kept.
std::shared_ptr<const eng::Texture> keep(const glm::vec3& base, const glm::vec3& variation,
                                         float freq, std::shared_ptr<const eng::Texture> tex) {
  const std::lock_guard<std::mutex> lock(made_guard);
  if (auto there = made_already(base, variation, freq)) return there;
  made_images.push_back({base, variation, freq, tex});
  return tex;
}

}  // namespace

// Neither looks in the list of made images nor adds to it, so the caller gets an image of its own
// that it may change.
std::shared_ptr<eng::Texture> Util::make_noise_image(const glm::vec3& base,
                                                     const glm::vec3& variation, float freq) {
  const eng::FractalNoise noise = tiled_noise(freq);
  auto tex = blank_noise_image();
  noise_rows(noise, base, variation, 0, NOISE_SIZE, tex->rgb.data());
  return tex;
}

std::shared_ptr<const eng::Texture> Util::noise_texture(const glm::vec3& base,
                                                        const glm::vec3& variation, float freq) {
  // The same arguments always give the same image: each is made once in the process and shared
  // by every material and every session after.
  {
    const std::lock_guard<std::mutex> lock(made_guard);
    if (auto there = made_already(base, variation, freq)) return there;
  }
  // Runs with the lock released, because keep() locks again and other threads need not wait while
  // the image is made. Two threads that miss together both make it; the first to reach keep()
  // wins, the other's copy is dropped, and both return the same image.
  return keep(base, variation, freq, make_noise_image(base, variation, freq));
}

// Works in three steps: lists the missing images under the lock, fills them without it, then hands
// them to keep(). If another thread has kept one of them meanwhile, that earlier image stays and
// the one made here is dropped.
void Util::prepare_noise(std::initializer_list<palette::NoiseColours> colours) {
  // Each image not made yet in bands of rows, all of them at once on the cores.
  constexpr int BANDS = 8;
  struct Job {
    palette::NoiseColours c;
    std::shared_ptr<eng::Texture> tex;
  };
  std::vector<Job> jobs;
  {
    const std::lock_guard<std::mutex> lock(made_guard);
    for (const palette::NoiseColours& c : colours) {
      if (made_already(c.base, c.variation, c.freq)) continue;
      bool listed = false;
      // made_already() knows only finished images, so a colour given twice in one call is caught
      // here. uv_scale is not compared, because it belongs to the material and does not change the
      // image.
      for (const Job& j : jobs)
        listed =
            listed || (j.c.base == c.base && j.c.variation == c.variation && j.c.freq == c.freq);
      if (!listed) jobs.push_back({c, blank_noise_image()});
    }
  }
  // With an uneven split the last rows would stay black: 7 bands of 36 rows would cover only 252
  // of the 256.
  static_assert(NOISE_SIZE % BANDS == 0);
  // One task per band: k / BANDS picks the image and k % BANDS the band, so k = 19 is band 3 of
  // image 2, rows 96 to 127. The tasks write separate rows and need no lock between them, but
  // `jobs` is captured by reference and must not change until they have all ended.
  eng::run_parallel(jobs.size() * BANDS, [&jobs](std::size_t k) {
    const Job& j = jobs[k / BANDS];
    const eng::FractalNoise noise = tiled_noise(j.c.freq);
    constexpr int ROWS = NOISE_SIZE / BANDS;
    noise_rows(noise, j.c.base, j.c.variation, int(k % BANDS) * ROWS, ROWS, j.tex->rgb.data());
  });
  for (Job& j : jobs) (void)keep(j.c.base, j.c.variation, j.c.freq, std::move(j.tex));
}

eng::MaterialRef Util::noise_material(const glm::vec3& base, const glm::vec3& variation, float freq,
                                      float uv_scale, float rough) {
  // The material is new on each call while its texture is shared, so roughness and uv_scale can
  // differ between materials that show the same image.
  auto m = std::make_shared<eng::Material>();
  m->albedo = glm::vec4(1.0f);  // white, so the texture shows unchanged
  m->albedo_texture = noise_texture(base, variation, freq);
  m->uv_scale = glm::vec3(uv_scale);
  m->roughness = rough;
  m->metallic = 0.0f;
  return m;
}

eng::MaterialRef Util::noise_material(const palette::NoiseColours& colours, float rough) {
  return noise_material(colours.base, colours.variation, colours.freq, colours.uv_scale, rough);
}

eng::MeshInstance3D* Util::box(eng::Node* parent, const glm::vec3& pos, const glm::vec3& size,
                               const eng::MaterialRef& material, float rot_y) {
  auto* mesh = place<eng::MeshInstance3D>(parent, pos, rot_y);
  mesh->mesh = eng::PrimitiveMesh::box(size);
  mesh->material = material;
  return mesh;
}

eng::MeshInstance3D* Util::paved(eng::Node* parent, const glm::vec3& pos, const glm::vec3& size,
                                 const eng::MaterialRef& material, float repeat_m) {
  eng::MeshInstance3D* mesh = box(parent, pos, size, material);
  // A face's coordinate runs over its span; the material scales it by its uv_scale on top.
  const glm::vec3 scale = material ? material->uv_scale : glm::vec3(1.0f);
  // The material multiplies coordinates by uv_scale, so that is divided out here: a 22 m side with
  // uv_scale 8 and repeat_m 2 gets a span of 1.375, and 1.375 * 8 makes 11 repeats of 2 m. The
  // lower bounds keep a zero scale or repeat from dividing by zero.
  const glm::vec3 span = size / (glm::max(scale, glm::vec3(1e-6f)) * std::max(repeat_m, 1e-3f));
  mesh->mesh = eng::PrimitiveMesh::box_part(size, glm::vec3(0.0f), span);
  return mesh;
}

eng::StaticBody3D* Util::solid(eng::Node* parent, const glm::vec3& pos, const glm::vec3& size,
                               const eng::MaterialRef& material, float rot_y) {
  auto* body = collider(parent, pos, size, rot_y);
  // The box is a child at the body's origin and takes its turn from the body; passing rot_y here
  // too would turn it twice.
  box(body, glm::vec3(0.0f), size, material);
  return body;
}

eng::StaticBody3D* Util::collider(eng::Node* parent, const glm::vec3& pos, const glm::vec3& size,
                                  float rot_y) {
  auto* body = place<eng::StaticBody3D>(parent, pos, rot_y);
  body->collision_layer = LAYER_WORLD;
  body->collision_mask = 0;  // it is met, it meets nothing
  auto* shape = body->add<eng::CollisionShape3D>();
  shape->shape = eng::Shape::box(size);
  return body;
}

eng::MeshInstance3D* Util::ceiling(eng::Node* parent, const glm::vec3& pos, const glm::vec3& size,
                                   const eng::MaterialRef& material) {
  eng::MeshInstance3D* mesh = box(parent, pos, size, material);
  // The body is the mesh's sibling, not its child: moving or removing the returned mesh alone
  // leaves the camera's collider where it was.
  auto* body = place<eng::StaticBody3D>(parent, pos, 0.0f);
  body->collision_layer = LAYER_CAMERA;
  body->collision_mask = 0;
  body->add<eng::CollisionShape3D>()->shape = eng::Shape::box(size);
  return mesh;
}

eng::MeshInstance3D* Util::cyl(eng::Node* parent, const glm::vec3& pos, float radius, float height,
                               const eng::MaterialRef& material, int sides) {
  auto* mesh = place<eng::MeshInstance3D>(parent, pos);
  mesh->mesh = eng::PrimitiveMesh::cylinder(radius, radius, height, sides, 1);
  mesh->material = material;
  return mesh;
}

eng::MeshInstance3D* Util::sphere(eng::Node* parent, const glm::vec3& pos, float radius,
                                  const eng::MaterialRef& material, int segments) {
  auto* mesh = place<eng::MeshInstance3D>(parent, pos);
  // The height is the full diameter, which keeps the shape round. Rings are half the segments but
  // at least 4: 16 segments give 8 rings, and 4 segments give 4 rather than 2.
  mesh->mesh =
      eng::PrimitiveMesh::sphere(radius, 2.0f * radius, segments, std::max(4, segments / 2));
  mesh->material = material;
  return mesh;
}

eng::Label3D* Util::label3d(eng::Node* parent, const glm::vec3& pos, const std::string& text,
                            int font_size, const glm::vec3& color, float pixel) {
  auto* label = place<eng::Label3D>(parent, pos);
  label->set_text(text);
  label->font_path = FONT_FILE;
  label->font_size = font_size;
  label->pixel_size = pixel;
  label->modulate = glm::vec4(color, 1.0f);
  label->outline_size = 6;
  label->outline_modulate = glm::vec4(0.0f, 0.0f, 0.0f, 0.85f);
  return label;
}

eng::OmniLight3D* Util::omni(eng::Node* parent, const glm::vec3& pos, const glm::vec3& color,
                             float energy, float range_m) {
  auto* light = place<eng::OmniLight3D>(parent, pos);
  light->color = color;
  light->energy = energy;
  light->range = range_m;
  light->shadow = false;
  return light;
}

// The box is centred on `pos`, so a volume 2 m high that starts at the ground needs pos.y = 1.
eng::Area3D* Util::area(eng::Node* parent, const glm::vec3& pos, const glm::vec3& size) {
  auto* volume = place<eng::Area3D>(parent, pos);
  volume->collision_layer = LAYER_TRIGGER;
  volume->collision_mask = LAYER_PLAYER;
  volume->monitoring = true;
  volume->monitorable = true;
  auto* shape = volume->add<eng::CollisionShape3D>();
  shape->shape = eng::Shape::box(size);
  return volume;
}

}  // namespace game
