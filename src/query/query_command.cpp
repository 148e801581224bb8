/*
 * Runs at most one query at a time, either on a worker thread that sleeps between queries or
 * directly on the caller's thread. Start() leaves the request in a one-place slot and Loop() takes
 * it out, while RunHere() skips that hand-off; both pass the request to RunQuery and end with
 * QueryFinished. The flags under one mutex say how far a query has come, and a separate control
 * object carries the abort into the running exchange. Hooks are called with that mutex released,
 * so they may call back into the command.
 */
#include "query/query_command.h"

#include <optional>

#include "wire/idna_name.h"
#include "query/query_runner.h"
#include "query/worker_thread.h"
#include "net/socket.h"

namespace vexor {

class QueryCommandImpl {
public:
    QueryCommandImpl(OutputLog& log, QueryHooks& hooks) : log_(log), hooks_(hooks) {}

    ~QueryCommandImpl() {
        {
            std::lock_guard<std::mutex> lock(state_);
            quit_ = true;
            changed_.notify_all();
        }
        control_.RequestAbort();
        // Joined with state_ released: Loop() takes that mutex again after RunQuery, so holding it
        // here would deadlock.
        thread_.Join();
    }

    QueryStartResult Start(QueryRequest request) {
        std::unique_lock<std::mutex> lock(state_);
        // Comes before validation, so even an invalid request stops the running query; the new
        // request is dropped.
        if (AbortIfRunning(lock)) return QueryStartResult::AbortRequested;
        if (const QueryStartResult invalid = Validate(request); invalid != QueryStartResult::Started) return invalid;

        // The first valid Start() makes the thread and later ones reuse it. Loop() begins by
        // locking state_, so it waits until this call lets go.
        if (!thread_.Joinable() && !thread_.Start([this] { Loop(); })) {
            // Without the command's thread nothing can run; say so the way a failed worker does.
            lock.unlock();
            QueryOutcome outcome;
            const int error = thread_.StartError();
            outcome.firstLine = error != 0 ? log_.AddOutput(LogError, u"Failed to create the query thread: %S",
                                                            SystemErrorText(error))
                                           : log_.AddOutput(LogError, u"Failed to create the query thread");
            hooks_.QueryFinished(outcome);
            return QueryStartResult::Started;
        }
        // Cleared before running_ is set: an Abort() that sees this query running comes after the
        // clear and is not lost.
        control_.ClearAbort();
        control_.interruptible = false;
        running_ = true;
        pending_ = std::move(request);
        changed_.notify_all();
        return QueryStartResult::Started;
    }

    QueryStartResult RunHere(QueryRequest request, const std::function<int()>& running) {
        {
            std::unique_lock<std::mutex> lock(state_);
            if (AbortIfRunning(lock)) return QueryStartResult::AbortRequested;
            if (const QueryStartResult invalid = Validate(request); invalid != QueryStartResult::Started) return invalid;
            control_.ClearAbort();
            // The caller may stop it with Interrupt (from a signal handler).
            control_.interruptible = true;
            running_ = true;
            active_ = true;
        }
        QueryOutcome outcome;
        // An empty `running` counts as success. On an error RunQuery is skipped, but the flags and
        // QueryFinished below still follow their usual course.
        if (const int error = running ? running() : 0; error != 0)
            outcome.firstLine = log_.AddOutput(LogError, u"Failed to create the query thread: %S", SystemErrorText(error));
        else
            outcome = RunQuery(log_, hooks_, request, control_);
        {
            std::lock_guard<std::mutex> lock(state_);
            // Cleared before the hook while active_ stays set: Running() is already false inside
            // QueryFinished, yet Wait() holds until the hook returns.
            running_ = false;
        }
        hooks_.QueryFinished(outcome);
        std::lock_guard<std::mutex> lock(state_);
        active_ = false;
        changed_.notify_all();
        return QueryStartResult::Started;
    }

    void Abort() {
        std::unique_lock<std::mutex> lock(state_);
        if (!running_) return;
        lock.unlock();
        control_.RequestAbort();
    }

    void Interrupt() noexcept { control_.Interrupt(); }

    bool Running() const {
        std::lock_guard<std::mutex> lock(state_);
        return running_;
    }

    // Must not be called from QueryFinished: active_ is cleared only after that hook returns, so
    // the wait would never end.
    void Wait() {
        std::unique_lock<std::mutex> lock(state_);
        changed_.wait(lock, [this] { return !running_ && !active_ && !pending_; });
    }

private:
    // A query runs: it is asked to stop (with `lock` on state_ given up first), and true.
    bool AbortIfRunning(std::unique_lock<std::mutex>& lock) {
        // On false the lock is still held, and the caller goes on under it.
        if (!running_) return false;
        lock.unlock();
        control_.RequestAbort();
        return true;
    }

    // Started means only that the request is valid. The order picks the warning: an empty name
    // with no types gives EmptyName.
    static QueryStartResult Validate(const QueryRequest& request) {
        if (request.name.empty()) return QueryStartResult::EmptyName;
        if (request.typeRowCount <= 0 || request.tickedTypes.empty()) return QueryStartResult::NoType;
        if (!ToAsciiName(request.name).ok) return QueryStartResult::BadName;
        return QueryStartResult::Started;
    }

    void Loop() {
        std::unique_lock<std::mutex> lock(state_);
        while (true) {
            changed_.wait(lock, [this] { return quit_ || pending_.has_value(); });
            if (quit_) break;
            const QueryRequest request = std::move(*pending_);
            // Moving from the optional leaves it engaged; without the reset the loop would run the
            // emptied request again.
            pending_.reset();
            active_ = true;
            lock.unlock();

            const QueryOutcome outcome = RunQuery(log_, hooks_, request, control_);

            lock.lock();
            // A Start() from here on begins a new query, even from inside the hook below.
            running_ = false;
            lock.unlock();
            hooks_.QueryFinished(outcome);
            lock.lock();
            // If the hook called Start(), running_ and pending_ are set again, so Wait() keeps
            // blocking and the next pass takes the request without sleeping.
            active_ = false;
            changed_.notify_all();
        }
        active_ = false;
        running_ = false;
        changed_.notify_all();
    }

    OutputLog& log_;
    QueryHooks& hooks_;
    QueryControl control_;

    mutable std::mutex state_;  // guards the fields below
    std::condition_variable changed_;
    bool running_ = false;  // from a started Start() until just before QueryFinished
    bool active_ = false;   // the thread is inside a query, its QueryFinished included
    bool quit_ = false;
    std::optional<QueryRequest> pending_;

    WorkerThread thread_;  // last: joined first when the members go
};

QueryCommand::QueryCommand(OutputLog& log, QueryHooks& hooks) : impl_(std::make_unique<QueryCommandImpl>(log, hooks)) {}

// Defined here because unique_ptr needs the complete QueryCommandImpl to delete it.
QueryCommand::~QueryCommand() = default;

QueryStartResult QueryCommand::Start(QueryRequest request) { return impl_->Start(std::move(request)); }

QueryStartResult QueryCommand::RunHere(QueryRequest request, const std::function<int()>& running) {
    return impl_->RunHere(std::move(request), running);
}

void QueryCommand::Abort() { impl_->Abort(); }

void QueryCommand::Interrupt() noexcept { impl_->Interrupt(); }

bool QueryCommand::Running() const { return impl_->Running(); }

void QueryCommand::Wait() { impl_->Wait(); }

}  // namespace vexor
