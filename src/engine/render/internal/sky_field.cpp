#include "engine/render/internal/sky_field.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/common.hpp>
#include <utility>

#include "engine/core/parallel.h"

namespace eng {

namespace {

constexpr float WIDE = 40.0f;        // a box wider than this along x or z is not a building
constexpr float MARGIN = 6.0f;       // open ground kept around the buildings
constexpr int MAX_TEXELS = 256;      // along either axis
constexpr float MAX_HEIGHT = 24.0f;  // above this nothing stands between a point and the sky
constexpr float REACH = 16.0f;       // a ray that gets this far unblocked sees the sky
constexpr int RAYS = 16;

// Directions over the upper half of the sky, spread by the cosine: what a surface facing up
// gathers from it, each ray an equal share.
std::array<glm::vec3, RAYS> sky_rays() {
  std::array<glm::vec3, RAYS> d{};
  const float golden = 2.39996323f;
  for (int k = 0; k < RAYS; ++k) {
    const float u = (float(k) + 0.5f) / float(RAYS);
    const float s = std::sqrt(u), phi = golden * float(k);
    d[std::size_t(k)] = {s * std::cos(phi), std::sqrt(1.0f - u), s * std::sin(phi)};
  }
  return d;
}

// The solid space on a grid of half-texel voxels: a voxel is solid when a box holds its centre.
// A box thinner than a voxel along an axis is widened to one there, so that a thin wall, an
// awning or a roof slab still blocks.
struct Voxels {
  float x0, y0, z0, size;
  int nx, ny, nz;
  std::vector<std::uint8_t> solid;

  bool at(int x, int y, int z) const {
    return solid[(std::size_t(y) * std::size_t(nz) + std::size_t(z)) * std::size_t(nx) +
                 std::size_t(x)] != 0;
  }

  // The voxel indices whose centres lie in [a, b) along an axis from `base`, n of them.
  void span(float a, float b, float base, int n, int& first, int& end) const {
    if (b - a < size) {
      const float m = 0.5f * (a + b);
      a = m - 0.5f * size;
      b = m + 0.5f * size;
    }
    first = std::max(0, int(std::ceil((a - base) / size - 0.5f)));
    end = std::min(n, int(std::ceil((b - base) / size - 0.5f)));
  }

  void fill(const SkyBlocker& b) {
    int x1, x2, y1, y2, z1, z2;
    span(b.lo.x, b.hi.x, x0, nx, x1, x2);
    span(b.lo.y, b.hi.y, y0, ny, y1, y2);
    span(b.lo.z, b.hi.z, z0, nz, z1, z2);
    for (int y = y1; y < y2; ++y)
      for (int z = z1; z < z2; ++z) {
        std::uint8_t* row =
            &solid[(std::size_t(y) * std::size_t(nz) + std::size_t(z)) * std::size_t(nx)];
        for (int x = x1; x < x2; ++x) row[x] = 1;
      }
  }

  // -1 inside a solid voxel, else the share of the rays that reach the sky, 0..1.
  float open(const glm::vec3& p, const std::array<glm::vec3, RAYS>& rays) const {
    auto solid_at = [this](const glm::vec3& q, bool& outside) {
      const int x = int(std::floor((q.x - x0) / size));
      const int y = int(std::floor((q.y - y0) / size));
      const int z = int(std::floor((q.z - z0) / size));
      outside = x < 0 || z < 0 || x >= nx || z >= nz || y >= ny;
      if (outside || y < 0) return !outside;
      return at(x, y, z);
    };
    bool outside = false;
    if (solid_at(p, outside)) return -1.0f;
    int seen = 0;
    const float step = size;
    for (const glm::vec3& d : rays) {
      bool blocked = false;
      for (float t = step; t < REACH; t += step) {
        if (solid_at(p + d * t, outside)) {
          blocked = true;
          break;
        }
        if (outside) break;
      }
      if (!blocked) ++seen;
    }
    return float(seen) / float(RAYS);
  }
};

}  // namespace

float SkyField::sample(const glm::vec3& p) const {
  if (empty()) return 1.0f;
  const float u = std::clamp((p.x - x0) / cell - 0.5f, 0.0f, float(width - 1));
  const float v = std::clamp((p.z - z0) / cell - 0.5f, 0.0f, float(depth - 1));
  const float h = std::clamp((p.y - LEVEL_BASE) / LEVEL_STEP, 0.0f, float(LEVELS - 1));
  const int i = std::min(int(u), width - 2 < 0 ? 0 : width - 2);
  const int k = std::min(int(v), depth - 2 < 0 ? 0 : depth - 2);
  const int l = std::min(int(h), LEVELS - 2);
  const float fu = u - float(i), fv = v - float(k), fh = h - float(l);
  const int i2 = std::min(i + 1, width - 1), k2 = std::min(k + 1, depth - 1);
  auto level = [&](int lv) {
    const float a = at(i, k, lv) + (at(i2, k, lv) - at(i, k, lv)) * fu;
    const float b = at(i, k2, lv) + (at(i2, k2, lv) - at(i, k2, lv)) * fu;
    return a + (b - a) * fv;
  };
  return level(l) + (level(l + 1) - level(l)) * fh;
}

struct SkyBake::Work {
  Voxels vox;
  std::array<glm::vec3, RAYS> rays;
  std::vector<float> open;  // by texel and level; -1 inside a solid
};

SkyBake::SkyBake(const std::vector<SkyBlocker>& blockers) : work_(std::make_unique<Work>()) {
  SkyField& f = field_;
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (const SkyBlocker& b : blockers) {
    const glm::vec3 e = b.hi - b.lo;
    if (!(e.x < WIDE && e.z < WIDE && e.x >= 0.0f && e.y >= 0.0f && e.z >= 0.0f)) continue;
    lo = glm::min(lo, b.lo);
    hi = glm::max(hi, b.hi);
  }
  if (lo.x > hi.x) {
    done_ = true;  // nothing to bake: an empty field, open sky everywhere
    work_.reset();
    return;
  }
  lo.x -= MARGIN;
  lo.z -= MARGIN;
  hi.x += MARGIN;
  hi.z += MARGIN;
  f.cell = std::max(1.0f, std::max(hi.x - lo.x, hi.z - lo.z) / float(MAX_TEXELS));
  f.width = std::max(2, int(std::ceil((hi.x - lo.x) / f.cell)));
  f.depth = std::max(2, int(std::ceil((hi.z - lo.z) / f.cell)));
  f.x0 = lo.x;
  f.z0 = lo.z;

  Voxels& vox = work_->vox;
  vox.size = 0.5f * f.cell;
  vox.x0 = f.x0;
  vox.z0 = f.z0;
  vox.y0 = -vox.size;
  vox.nx = f.width * 2;
  vox.nz = f.depth * 2;
  const float top = std::min(std::max(hi.y, 0.0f), MAX_HEIGHT) + vox.size;
  vox.ny = std::max(1, int(std::ceil((top - vox.y0) / vox.size)));
  vox.solid.assign(std::size_t(vox.nx) * std::size_t(vox.ny) * std::size_t(vox.nz), 0);
  for (const SkyBlocker& b : blockers) vox.fill(b);
  work_->rays = sky_rays();
  work_->open.resize(std::size_t(f.width) * std::size_t(f.depth) * SkyField::LEVELS);
}

SkyBake::~SkyBake() = default;
SkyBake::SkyBake(SkyBake&&) noexcept = default;
SkyBake& SkyBake::operator=(SkyBake&&) noexcept = default;

bool SkyBake::step(int rows) {
  if (done_) return true;
  SkyField& f = field_;
  Work& w = *work_;
  const int first = next_row_;
  const int end = rows >= f.depth - first ? f.depth : first + std::max(1, rows);
  // Rows of texels in parallel.
  run_parallel(std::size_t(end - first), [&](std::size_t i) {
    const std::size_t z = std::size_t(first) + i;
    for (int x = 0; x < f.width; ++x)
      for (int l = 0; l < SkyField::LEVELS; ++l) {
        const glm::vec3 p(f.x0 + (float(x) + 0.5f) * f.cell,
                          SkyField::LEVEL_BASE + float(l) * SkyField::LEVEL_STEP,
                          f.z0 + (float(z) + 0.5f) * f.cell);
        w.open[(z * std::size_t(f.width) + std::size_t(x)) * SkyField::LEVELS + std::size_t(l)] =
            w.vox.open(p, w.rays);
      }
  });
  next_row_ = end;
  if (next_row_ < f.depth) return false;

  // A texel inside a solid takes its open neighbours' mean, so that filtering between it and
  // them does not darken the face of a wall.
  std::vector<float>& open = w.open;
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<float> next = open;
    for (int z = 0; z < f.depth; ++z)
      for (int x = 0; x < f.width; ++x)
        for (int l = 0; l < SkyField::LEVELS; ++l) {
          const std::size_t at =
              (std::size_t(z) * std::size_t(f.width) + std::size_t(x)) * SkyField::LEVELS +
              std::size_t(l);
          if (open[at] >= 0.0f) continue;
          float sum = 0.0f;
          int n = 0;
          for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
              const int xx = x + dx, zz = z + dz;
              if (xx < 0 || zz < 0 || xx >= f.width || zz >= f.depth) continue;
              const float o = open[(std::size_t(zz) * std::size_t(f.width) + std::size_t(xx)) *
                                       SkyField::LEVELS +
                                   std::size_t(l)];
              if (o >= 0.0f) {
                sum += o;
                ++n;
              }
            }
          if (n > 0) next[at] = sum / float(n);
        }
    open.swap(next);
  }
  f.texels.resize(open.size());
  for (std::size_t i = 0; i < open.size(); ++i)
    f.texels[i] = std::uint8_t(std::lround(std::clamp(open[i], 0.0f, 1.0f) * 255.0f));
  work_.reset();
  done_ = true;
  return true;
}

int SkyBake::rows() const { return field_.depth; }

SkyField SkyBake::take() { return std::move(field_); }

SkyField bake_sky_field(const std::vector<SkyBlocker>& blockers) {
  SkyBake bake(blockers);
  (void)bake.step(bake.rows());
  return bake.take();
}

}  // namespace eng
