#pragma once
#include <thread>

#include "net/stop_signal.h"
#include "query/query_control.h"

namespace vexor {

// While it lives, passes an abort given by QueryControl::Interrupt (a signal handler's, which can
// notify no one) on to the waits on the control's `wake`, as RequestAbort would give it. A thread
// watches the abort's descriptor, only when the control is interruptible: other aborts notify
// `wake` themselves.
class InterruptRelay {
public:
    explicit InterruptRelay(QueryControl& control);
    ~InterruptRelay();
    InterruptRelay(const InterruptRelay&) = delete;
    InterruptRelay& operator=(const InterruptRelay&) = delete;

private:
    StopSignal done_;
    std::thread thread_;
};

}  // namespace vexor
