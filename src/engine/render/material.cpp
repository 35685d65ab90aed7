/*
 * Gives textures their identity and lets materials be compared and hashed by value, a texture
 * counting by its id and not by its pixels.
 */
#include "engine/render/material.h"

#include <atomic>

#include "engine/core/value_hash.h"

namespace eng {

std::uint64_t Texture::next_id() {
  // Ids start at 1, which leaves 0 to mean no texture in the comparison and the hash below; the
  // atomic counter keeps them distinct across threads.
  static std::atomic<std::uint64_t> counter{1};
  return counter++;
}

bool Material::operator==(const Material& o) const {
  const std::uint64_t ta = albedo_texture ? albedo_texture->id : 0;
  const std::uint64_t tb = o.albedo_texture ? o.albedo_texture->id : 0;
  return albedo == o.albedo && ta == tb && uv_scale == o.uv_scale && detail == o.detail &&
         roughness == o.roughness && metallic == o.metallic &&
         emission_enabled == o.emission_enabled && emission == o.emission &&
         emission_energy == o.emission_energy && transparent == o.transparent;
}

// Must mix only fields that operator== compares, or equal materials could hash apart.
std::size_t MaterialHash::operator()(const Material& m) const {
  ValueHash h;
  for (float f : {m.albedo.r, m.albedo.g, m.albedo.b, m.albedo.a, m.uv_scale.x, m.uv_scale.y,
                  m.uv_scale.z, m.detail, m.roughness, m.metallic, m.emission.r, m.emission.g,
                  m.emission.b, m.emission_energy})
    h.mix_float(f);
  h.mix(m.albedo_texture ? m.albedo_texture->id : 0);
  h.mix((m.emission_enabled ? 1u : 0u) | (m.transparent ? 2u : 0u));
  return h.value();
}

}  // namespace eng
