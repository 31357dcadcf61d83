// What a crashed writer leaves beside a database: a hot journal (rolled back
// by the engine when the file is next read), a write-ahead log (checkpointed)
// and a journal whose header was never written (the writer died before it
// touched the database), which the engine ignores but leaves in place.
#pragma once

#include <filesystem>
#include <optional>

#include "data/ciphersettings.h"
#include "data/result.h"

namespace almanor::data {

// Whether `folder` holds a journal, log or shared-memory file beside its
// database.
bool hasSideFiles(const std::filesystem::path& folder);

// Settles what a crashed writer left beside the database of `folder`: the
// file is opened (a hot journal rolled back, a log checkpointed) and, while
// the write lock is held (so no writer is part way), a journal that is left
// and could never be replayed is removed. Touches nothing while another
// connection writes, and nothing on a folder it cannot write. An error when
// the database does not open or the journal cannot be removed.
Status settleLeftJournal(const std::filesystem::path& folder,
                         const std::optional<CipherSettings>& cipher);

}  // namespace almanor::data
