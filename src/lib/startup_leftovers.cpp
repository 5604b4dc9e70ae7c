#include "lib/startup_leftovers.hpp"

#include <system_error>

#include "database/leftovers.hpp"
#include "document_output/document_job.hpp"

namespace depot {

void remove_startup_leftovers(const std::filesystem::path& data_dir) {
  using database::Leftover;
  database::remove_leftovers(data_dir, {Leftover::backup_temporary}, database::kCopyLeftoverAge);
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) return;
  database::remove_leftovers(temporary, {Leftover::candidate_folder}, database::kCopyLeftoverAge);
  // A document job ends within its time limit, whatever happens to it.
  database::remove_leftovers(temporary, {Leftover::document_folder}, kDocumentTimeLimit);
}

}  // namespace depot
