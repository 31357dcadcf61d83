#include "app/datagateway.h"

namespace almanor::app {

WorkspaceHandle::~WorkspaceHandle() = default;
DatabaseHandle::~DatabaseHandle() = default;
DataGateway::~DataGateway() = default;

}  // namespace almanor::app
