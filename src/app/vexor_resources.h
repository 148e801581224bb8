#pragma once

namespace vexor::app {

// Registers the pictures compiled into the (static) user-interface library. Safe to call often.
void InitVexorResources();

}  // namespace vexor::app
