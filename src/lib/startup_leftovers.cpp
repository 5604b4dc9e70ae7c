#include "lib/startup_leftovers.hpp"

#include <system_error>

#include "database/leftovers.hpp"
#include "document_output/document_job.hpp"

namespace depot {

void remove_startup_leftovers(const std::filesystem::path& data_dir) {
  using database::Leftover;
  // An unfinished safety copy goes however fresh, once its process is gone.
  database::remove_leftovers(data_dir, {Leftover::backup_temporary}, std::chrono::seconds{0});
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) return;
  // A candidate's private folder goes whatever its age, once its process is gone.
  database::remove_leftovers(temporary, {Leftover::candidate_folder}, std::chrono::seconds{0});
  // A document job ends within its time limit, whatever happens to it.
  database::remove_leftovers(temporary, {Leftover::document_folder}, kDocumentTimeLimit);
}

}  // namespace depot
