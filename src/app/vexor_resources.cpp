#include "app/vexor_resources.h"

#include <QtGlobal>

// Outside any namespace, as the resource initialiser requires.
static void InitVexorResourcesOnce() { Q_INIT_RESOURCE(vexor); }

namespace vexor::app {

void InitVexorResources() {
    static const bool done = (InitVexorResourcesOnce(), true);
    (void)done;
}

}  // namespace vexor::app
