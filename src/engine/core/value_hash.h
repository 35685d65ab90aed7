#pragma once
// ValueHash: an FNV-1a style hash built up from the fields of a plain value, for the tables that
// group equal values (meshes, materials).
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace eng {

class ValueHash {
 public:
  void mix(std::uint64_t v) {
    h_ ^= v;
    h_ *= 1099511628211ull;
  }
  // -0 and +0 hash alike, as they compare equal.
  void mix_float(float f) {
    f += 0.0f;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    mix(std::uint64_t(bits));
  }
  // The bytes of a plain value one by one (FNV-1a proper), for keys made of whole structs.
  void mix_bytes(const void* data, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) mix(b[i]);
  }
  std::size_t value() const { return std::size_t(h_); }

 private:
  std::uint64_t h_ = 1469598103934665603ull;
};

}  // namespace eng
