/*
 * Turns the notifier's announce calls into Qt signals, and defines the virtual destructors through
 * which deleting a handle by its base pointer runs the derived class's clean-up.
 */
#include "app/datagateway.h"

namespace almanor::app {

void WorkspaceNotifier::announceRowChanged(const QString& alias, std::int64_t recno) {
    emit rowChanged(alias, static_cast<qint64>(recno));
}

void WorkspaceNotifier::announceRowsReset(const QString& alias) {
    emit rowsReset(alias);
}

WorkspaceHandle::~WorkspaceHandle() = default;
DatabaseHandle::~DatabaseHandle() = default;
DataGateway::~DataGateway() = default;

}  // namespace almanor::app
