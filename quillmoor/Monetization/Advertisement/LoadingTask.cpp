/*
 * Carries a task from activation to a single logged outcome that is raised to its listeners.
 */
#include "quillmoor/Monetization/Advertisement/LoadingTask.h"

#include "quillmoor/Monetization/MonetizationLog.h"

namespace Quillmoor {

LoadingTask::LoadingTask(std::string taskName) : taskName_(std::move(taskName)) {}

void LoadingTask::Activate() {
    // Cleared before the task runs, because a subclass may complete inside OnTaskActivated and
    // clearing later would erase that outcome.
    isCompleted_ = false;
    OnTaskActivated();
}

void LoadingTask::CompleteTask(CompleteStatus status) {
    // The exchange is atomic, so when two threads report at once just one sees false and raises
    // the event.
    if (isCompleted_.exchange(true)) return;
    MonetizationLog::Info("[Monetization]: Loading task '" + taskName_ +
                          "' completed with status: " + EnumName(status));
    OnTaskCompleted.Raise(*this, status);
}

}  // namespace Quillmoor
