/*
 * Lets threads be suspended and stopped cooperatively, and keeps a process-wide list of running
 * controlled threads. Each ControlledThread shares a ThreadControl and a Done record with its
 * detached thread. That thread sets a thread_local pointer so the free functions reach its
 * control, marks Done when the body returns, then leaves the list. Suspend, Resume and RequestStop
 * change state under the control's mutex and wake every waiter, which re-checks its predicate.
 */
#include "platform/ThreadControl.h"

#include <list>

namespace tarvolin::platform {

namespace {
// Set only while a controlled thread's body runs. When it is null, the free functions fall back to
// plain behaviour.
thread_local ThreadControl* currentControl = nullptr;
}

void ThreadControl::Suspend() {
    {
        std::lock_guard lock(mutex_);
        ++suspensions_;
    }
    wake_.notify_all();  // a SleepUnsuspended stops its clock
}

void ThreadControl::Resume() {
    {
        std::lock_guard lock(mutex_);
        if (suspensions_ > 0) --suspensions_;
    }
    wake_.notify_all();
}

void ThreadControl::RequestStop() {
    {
        // Requesting under the mutex means a waiter between its predicate check and its wait
        // cannot miss the notification.
        std::lock_guard lock(mutex_);
        stop_.request_stop();
    }
    wake_.notify_all();
}

bool ThreadControl::Suspended() const {
    std::lock_guard lock(mutex_);
    return suspensions_ > 0;
}

int ThreadControl::Suspensions() const {
    std::lock_guard lock(mutex_);
    return suspensions_;
}

bool ThreadControl::Checkpoint() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return suspensions_ == 0 || stop_.stop_requested(); });
    return !stop_.stop_requested();
}

bool ThreadControl::Sleep(std::chrono::milliseconds period) {
    {
        std::unique_lock lock(mutex_);
        // Only a stop ends the period early. Suspension is handled by the Checkpoint that follows.
        wake_.wait_for(lock, period, [&] { return stop_.stop_requested(); });
    }
    return Checkpoint();
}

bool ThreadControl::SleepUnsuspended(std::chrono::milliseconds period) {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(mutex_);
    auto left = std::chrono::duration_cast<Clock::duration>(period);
    // Each round waits out any suspension, then times an unsuspended stretch that a Suspend cuts
    // short. For example, a 100 ms period suspended after 30 ms leaves 70 ms for the next round.
    while (left > Clock::duration::zero()) {
        wake_.wait(lock, [&] { return suspensions_ == 0 || stop_.stop_requested(); });
        if (stop_.stop_requested()) return false;
        const Clock::time_point start = Clock::now();
        wake_.wait_for(lock, left, [&] { return suspensions_ > 0 || stop_.stop_requested(); });
        left -= Clock::now() - start;
    }
    return !stop_.stop_requested();
}

ThreadControl* CurrentThreadControl() {
    return currentControl;
}

bool Checkpoint() {
    return currentControl ? currentControl->Checkpoint() : true;
}

bool StopRequested() {
    return currentControl && currentControl->StopRequested();
}

bool InterruptibleSleep(std::chrono::milliseconds period) {
    if (currentControl) return currentControl->Sleep(period);
    std::this_thread::sleep_for(period);
    return true;
}

bool UnsuspendedSleep(std::chrono::milliseconds period) {
    if (currentControl) return currentControl->SleepUnsuspended(period);
    std::this_thread::sleep_for(period);
    return true;
}

struct ControlledThread::Done {
    std::mutex mutex;
    std::condition_variable cv;
    bool finished = false;

    void Finish() {
        std::lock_guard lock(mutex);
        finished = true;
        cv.notify_all();
    }
};

namespace {

// The controls of the controlled threads still running. Never destroyed: threads that outlive
// main() unregister themselves as they end.
struct LiveThreads {
    std::mutex mutex;
    std::condition_variable cv;
    // A list, so the iterator each thread holds for its entry stays valid while other entries are
    // added and erased.
    std::list<std::shared_ptr<ThreadControl>> controls;
};

LiveThreads& Live() {
    static LiveThreads* live = new LiveThreads();
    return *live;
}

std::list<std::shared_ptr<ThreadControl>>::iterator Register(std::shared_ptr<ThreadControl> control) {
    LiveThreads& live = Live();
    std::lock_guard lock(live.mutex);
    return live.controls.insert(live.controls.end(), std::move(control));
}

void Unregister(std::list<std::shared_ptr<ThreadControl>>::iterator entry) {
    LiveThreads& live = Live();
    std::lock_guard lock(live.mutex);
    live.controls.erase(entry);
    live.cv.notify_all();
}

}  // namespace

bool StopAllControlledThreads(std::chrono::milliseconds timeout) {
    LiveThreads& live = Live();
    std::unique_lock lock(live.mutex);
    for (const std::shared_ptr<ThreadControl>& control : live.controls)
        control->RequestStop();
    // Unregister notifies this cv. The wait releases the mutex so ending threads can erase
    // themselves.
    return live.cv.wait_for(lock, timeout, [&] { return live.controls.empty(); });
}

std::shared_ptr<ControlledThread> ControlledThread::Start(std::function<void()> body) {
    std::shared_ptr<ControlledThread> handle = Prepare(std::move(body));
    handle->Launch();
    return handle;
}

std::shared_ptr<ControlledThread> ControlledThread::Prepare(std::function<void()> body) {
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<ControlledThread> handle(new ControlledThread());
    handle->control_ = std::make_shared<ThreadControl>();
    handle->done_ = std::make_shared<Done>();
    handle->body_ = std::move(body);
    return handle;
}

bool ControlledThread::Launch() {
    std::lock_guard lock(joinMutex_);
    if (launched_) return false;
    launched_ = true;
    // The thread keeps its own references and is detached at once: it outlives a handle that was
    // dropped, and waiting for it means waiting for its body to return, which Join does.
    const auto entry = Register(control_);
    std::thread thread([control = control_, done = done_, body = std::move(body_), entry] {
        currentControl = control.get();
        body();
        currentControl = nullptr;
        // Finish comes before Unregister, so once StopAllControlledThreads sees the list empty,
        // every body has returned and reads as finished.
        done->Finish();
        Unregister(entry);
    });
    id_ = thread.get_id();
    thread.detach();
    return true;
}

void ControlledThread::Skip() {
    {
        std::lock_guard lock(joinMutex_);
        if (launched_) return;
        launched_ = true;
        // Marking it launched makes a later Launch return false, and the body is released without
        // running.
        body_ = nullptr;
    }
    done_->Finish();
}

ControlledThread::~ControlledThread() = default;

bool ControlledThread::Finished() const {
    std::lock_guard lock(done_->mutex);
    return done_->finished;
}

bool ControlledThread::Join(std::chrono::milliseconds timeout) {
    {
        std::lock_guard lock(joinMutex_);
        // The controlled thread waiting for its own body would never wake.
        if (launched_ && id_ == std::this_thread::get_id()) return false;
    }
    std::unique_lock lock(done_->mutex);
    auto finished = [&] { return done_->finished; };
    // The largest timeout means no time-out, so an untimed wait is used instead of wait_for.
    if (timeout == std::chrono::milliseconds::max()) {
        done_->cv.wait(lock, finished);
        return true;
    }
    return done_->cv.wait_for(lock, timeout, finished);
}

}  // namespace tarvolin::platform
