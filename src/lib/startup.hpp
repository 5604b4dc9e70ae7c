#pragma once
#include <filesystem>
#include <memory>

#include "lib/app_state.hpp"
#include "lib/result.hpp"

namespace depot {

inline constexpr const char* kApplicationId = "org.korvel.depotone";
inline constexpr const char* kDatabaseFileName = "stock.db";

// $XDG_DATA_HOME (a relative value is ignored; default ~/.local/share) joined
// with the application identifier.
Result<std::filesystem::path> resolve_data_dir();

// Creates the folder (mode 0700) with its missing parents and opens
// folder/stock.db as start-up does, then removes what a killed run left
// (remove_startup_leftovers).
Result<std::unique_ptr<AppState>> open_app_state(const std::filesystem::path& data_dir);

}  // namespace depot
