#pragma once
// The one-shot channel that carries a document job's single result from the
// web view callbacks back to the waiting job. Whichever reports first wins:
// a sent result, the sender dropped unsent, or the job's time limit.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "lib/result.hpp"

namespace depot {

// Success, or an error code.
using JobOutcome = Result<void>;

// The waiting end: hands the first outcome it is given to the job and
// ignores every later one.
class JobWait {
 public:
  explicit JobWait(std::function<void(JobOutcome)> on_outcome) : on_outcome_(std::move(on_outcome)) {}
  void decide(JobOutcome outcome);

 private:
  std::function<void(JobOutcome)> on_outcome_;
};

// The sending end. Dropped without having sent (the window and its
// callbacks are gone), it decides PDF_ERROR: no result will ever come.
class JobSender {
 public:
  explicit JobSender(std::shared_ptr<JobWait> wait) : wait_(std::move(wait)) {}
  JobSender(JobSender&&) noexcept = default;
  JobSender& operator=(JobSender&&) = delete;
  JobSender(const JobSender&) = delete;
  ~JobSender();

  void send(JobOutcome outcome) &&;

 private:
  std::shared_ptr<JobWait> wait_;
};

// Shared by one job's callbacks: the first report takes the sender out.
struct ResultSlot {
  std::mutex mutex;
  std::optional<JobSender> sender;
};

// Hands one result to the job; dropped when the slot is already empty.
void send_job_result(ResultSlot& slot, JobOutcome outcome);

}  // namespace depot
