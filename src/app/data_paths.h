#pragma once
// Where the program finds the game's data (its fonts and sounds): beside the program, as the build
// tree lays them out, or else in ../share/qarmandis from the program, as an installed copy has
// them under any prefix. The working directory plays no part.
#include <filesystem>
#include <optional>

namespace app {

// The installed data folder, relative to the folder that holds the program.
inline constexpr const char* INSTALLED_DATA_DIR = "../share/qarmandis";

// The first of `program_dir` and `program_dir`/../share/qarmandis that holds the game's font;
// nothing when neither does. Sounds are not required: a missing one stays silent.
std::optional<std::filesystem::path> find_data_dir(const std::filesystem::path& program_dir);

// Looks from the folder SDL gives as the program's and makes what it finds the asset directory,
// then loads the game's face there, and its bold face when it ships: a face that does not load
// or cannot draw the Arabic letters the game writes is refused like a missing one. When neither
// place holds the font, or a face is refused, it says so on standard error, naming the file (or
// both places) and why and the program (`program`), and returns false; the caller then ends
// with status 1.
[[nodiscard]] bool use_data_dir(const char* program);

// After the claim of the data directory: when this copy cannot save there (another copy holds
// it, it could not be made or locked, a probe write failed), a line on standard error says so
// and why.
void tell_data_dir_state(const char* program);

// A save on the way out that failed, on standard error: where and why.
void tell_failed_save(const char* program);

}  // namespace app
