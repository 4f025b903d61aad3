// Start-up tasks: asynchronous steps the ads manager runs one after the other before its
// providers start. A task is activated, later reports exactly one outcome, and may complete on
// whatever thread its outside service calls back on.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "quillmoor/Core/Multicast.h"
#include "quillmoor/Monetization/Enums.h"

namespace Quillmoor {

class LoadingTask {
public:
    enum class CompleteStatus : int32_t { Completed = 0, Skipped = 1, Failed = 2 };
    using LoadingTaskCallback = Multicast<void(LoadingTask&, CompleteStatus)>;

    explicit LoadingTask(std::string taskName);
    virtual ~LoadingTask() = default;
    LoadingTask(const LoadingTask&) = delete;
    LoadingTask& operator=(const LoadingTask&) = delete;

    // Completion listeners, called with the task and its status on the completing thread.
    // Add them before the task is activated.
    Event<LoadingTaskCallback, LoadingTask> OnTaskCompleted;

    const std::string& TaskName() const { return taskName_; }
    // True once an outcome was accepted; cleared again by Activate.
    bool IsCompleted() const { return isCompleted_.load(); }

    // Clears IsCompleted and runs the task.
    void Activate();

protected:
    virtual void OnTaskActivated() = 0;
    // Reports the outcome; only the first report of an activation counts.
    void CompleteTask(CompleteStatus status);

private:
    std::string taskName_;
    std::atomic<bool> isCompleted_{false};
};

template <>
struct EnumNames<LoadingTask::CompleteStatus> {
    static constexpr std::array<std::string_view, 3> names{"Completed", "Skipped", "Failed"};
};

}  // namespace Quillmoor
