#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside a namespace; a static library's
// resources are otherwise dropped by the linker.
static void initAppResources() {
    Q_INIT_RESOURCE(app);
}

namespace almanor::app {

void initResources() {
    static const bool done = [] {
        initAppResources();
        return true;
    }();
    Q_UNUSED(done)
}

}  // namespace almanor::app
