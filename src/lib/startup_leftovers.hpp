#pragma once
#include <filesystem>

namespace depot {

// What a killed run of the program may have left, removed at start-up once
// no job of another run can still own it: unfinished safety copies in the
// data folder, settled candidate copies and document job folders in the
// temporary folder (only this user's; see database/leftovers.hpp).
void remove_startup_leftovers(const std::filesystem::path& data_dir);

}  // namespace depot
