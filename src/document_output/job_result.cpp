#include "document_output/job_result.hpp"

namespace depot {

void JobWait::decide(JobOutcome outcome) {
  if (!on_outcome_) return;
  auto on_outcome = std::exchange(on_outcome_, nullptr);
  on_outcome(std::move(outcome));
}

JobSender::~JobSender() {
  if (wait_) wait_->decide(fail("PDF_ERROR"));
}

void JobSender::send(JobOutcome outcome) && {
  auto wait = std::exchange(wait_, nullptr);
  if (wait) wait->decide(std::move(outcome));
}

void send_job_result(ResultSlot& slot, JobOutcome outcome) {
  std::optional<JobSender> sender;
  {
    std::lock_guard lock(slot.mutex);
    if (slot.sender) sender.emplace(std::move(*slot.sender));
    slot.sender.reset();
  }
  // Sent outside the lock: the job's continuation may close the window,
  // whose callbacks share this slot.
  if (sender) std::move(*sender).send(std::move(outcome));
}

}  // namespace depot
