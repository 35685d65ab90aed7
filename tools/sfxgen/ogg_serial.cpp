/*
 * Gives every page of an Ogg file the same serial number and recomputes each page's checksum,
 * which covers that number. The path overload reads the whole file into memory, passes it to the
 * string overload and opens the file for writing only if that succeeds. The string overload steps
 * from page to page by the sizes in the headers and edits a copy, so malformed input leaves the
 * caller's bytes unchanged.
 */
#include "ogg_serial.h"

#include <array>
#include <cstddef>
#include <fstream>
#include <iterator>

namespace sfx {

namespace {

// The page header: "OggS", version, flags, granule position (8), serial (4), sequence (4),
// checksum (4), segment count, then that many segment lengths.
constexpr std::size_t HEADER = 27;
constexpr std::size_t SERIAL_AT = 14;
constexpr std::size_t CHECKSUM_AT = 22;
constexpr std::size_t SEGMENTS_AT = 26;

// Ogg's CRC-32: polynomial 0x04c11db7, most significant bit first, starting from 0, over the
// whole page with its checksum field zeroed.
const std::array<std::uint32_t, 256>& crc_table() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  return table;
}

std::uint32_t page_crc(const char* page, std::size_t size) {
  const auto& table = crc_table();
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < size; ++i)
    crc = (crc << 8) ^ table[((crc >> 24) ^ static_cast<unsigned char>(page[i])) & 0xffu];
  return crc;
}

void put_le32(std::string& bytes, std::size_t at, std::uint32_t v) {
  // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xffu);
}

}  // namespace

bool set_ogg_serial(std::string& bytes, std::uint32_t serial) {
  std::string out = bytes;
  std::size_t at = 0;
  while (at < out.size()) {
    if (out.size() - at < HEADER || out.compare(at, 4, "OggS") != 0) return false;
    const std::size_t segments = static_cast<unsigned char>(out[at + SEGMENTS_AT]);
    if (out.size() - at < HEADER + segments) return false;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i)
      body += static_cast<unsigned char>(out[at + HEADER + i]);
    // Segment lengths 255, 255 and 10 give a body of 520 and a page of 27 + 3 + 520 = 550 bytes.
    const std::size_t size = HEADER + segments + body;
    if (out.size() - at < size) return false;
    put_le32(out, at + SERIAL_AT, serial);
    // Clears the old checksum, which would otherwise feed into the new one.
    put_le32(out, at + CHECKSUM_AT, 0);
    put_le32(out, at + CHECKSUM_AT, page_crc(out.data() + at, size));
    at += size;
  }
  // Empty input never enters the loop, so it is refused here.
  if (out.empty()) return false;
  bytes = std::move(out);
  return true;
}

bool set_ogg_serial(const std::filesystem::path& path, std::uint32_t serial) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
  }
  if (!set_ogg_serial(bytes, serial)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes buffered bytes, so a late write error still reaches the check below.
  out.close();
  return !out.fail();
}

}  // namespace sfx
