#pragma once
// An Ogg stream names itself in every page by a serial number that the encoder picks at random.
// Writing a fixed one in its place (and each page's checksum again) makes every run of sfxgen
// write the same bytes, so one commit always gives the same sounds.
#include <cstdint>
#include <filesystem>
#include <string>

namespace sfx {

// The serial every stream sfxgen writes carries.
inline constexpr std::uint32_t OGG_SERIAL = 0x71726d64;

// Every page of `bytes` given `serial` and its checksum made again; false (and `bytes` as it
// was) when they are not whole Ogg pages end to end.
bool set_ogg_serial(std::string& bytes, std::uint32_t serial);

// The same for a file, rewritten in place; false when it cannot be read, parsed or written.
bool set_ogg_serial(const std::filesystem::path& path, std::uint32_t serial);

}  // namespace sfx
