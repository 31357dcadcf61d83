// The PostgreSQL kind of engine: a database on a server through libpq. The
// store's SQL reaches it with its placeholders rewritten ("$n"); statements
// are prepared on the server once they are run again; one writer at a time
// through a transaction-level advisory lock; the change mark is a counter row
// of the engine's own table `_engine_changes`.
#pragma once

#include <cstdint>
#include <memory>

#include "data/engineconnection.h"
#include "data/result.h"

namespace almanor::data {

struct OpenOptions;

// The advisory lock (one 64-bit key) that a write transaction holds.
inline constexpr std::int64_t kWriterLockKey = 0x416C6D616E6F72;  // "Almanor"

// Connects to the server that `options.server` names.
Result<std::unique_ptr<EngineConnection>> openPostgresConnection(const OpenOptions& options);

}  // namespace almanor::data
