/*
 * A start-up task without work of its own: activating it logs a line and reports Skipped before
 * Activate returns, so listeners must already be attached.
 */
#include "quillmoor/Monetization/Advertisement/IDFALoadingTask.h"

#include "quillmoor/Monetization/MonetizationLog.h"

namespace Quillmoor {

IDFALoadingTask::IDFALoadingTask(std::string trackingDescription)
    : LoadingTask("IDFA Tracking"), trackingDescription_(std::move(trackingDescription)) {}

void IDFALoadingTask::OnTaskActivated() {
    MonetizationLog::Info("[IDFA]: Not on iOS or IDFA module not available, skipping.");
    CompleteTask(CompleteStatus::Skipped);
}

}  // namespace Quillmoor
