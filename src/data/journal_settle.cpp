/*
 * Recovery is left to the database engine, and only what it leaves behind is cleaned up here.
 * settleLeftJournal returns at once unless the database and a side file exist. Otherwise it opens
 * a connection, asks for a checkpoint, and only then looks whether a journal is still there. That
 * journal is deleted only when its first bytes show that the engine would not replay it, and only
 * inside a write transaction.
 */
#include "data/journal_settle.h"

#include <array>
#include <string>

#include "data/database.h"
#include "data/sql.h"
#include "platform/file.h"

namespace almanor::data {

namespace fs = std::filesystem;

namespace {

// The engine appends these to the whole database file name, extension included, so sidePath
// concatenates rather than replacing an extension.
constexpr std::array<std::string_view, 3> kSideSuffixes = {"-journal", "-wal", "-shm"};
// The first bytes of a journal that the engine replays.
constexpr std::array<unsigned char, 8> kJournalMagic = {0xd9, 0xd5, 0x05, 0xf9,
                                                        0x20, 0xa1, 0x63, 0xd7};

fs::path sidePath(const fs::path& folder, std::string_view suffix) {
    return folder / (std::string(kDatabaseFileName) + std::string(suffix));
}

// A journal without the header that makes the engine replay it.
bool neverReplayed(const fs::path& journal) {
    // Errors count as "might be replayed": a journal that cannot be opened or read gives false and
    // so is kept.
    std::error_code ec;
    const platform::File file = platform::File::open(journal, platform::OpenMode::Read, ec);
    if (ec) {
        return false;
    }
    std::array<unsigned char, 8> head{};
    // A journal of 0 to 7 bytes cannot hold the full magic, so a short read is enough to call it
    // never replayed.
    const std::size_t got = file.readAt(0, head.data(), head.size(), ec);
    return !ec && (got < head.size() || head != kJournalMagic);
}

}  // namespace

bool hasSideFiles(const fs::path& folder) {
    // With the error code overload a failed check does not throw; it counts as absent and the next
    // suffix is tried.
    std::error_code ec;
    for (auto suffix : kSideSuffixes) {
        if (fs::exists(sidePath(folder, suffix), ec)) {
            return true;
        }
    }
    return false;
}

Status settleLeftJournal(const fs::path& folder, const std::optional<CipherSettings>& cipher) {
    const fs::path file = folder / kDatabaseFileName;
    std::error_code ec;
    if (!fs::exists(file, ec) || !hasSideFiles(folder)) {
        return {};
    }
    OpenOptions open;
    // The cipher settings are passed on only for a file that is not plain, so a caller may hand
    // them over without knowing which kind it has.
    if (!isPlainDatabaseFile(file)) {
        open.cipher = cipher;
    }
    // No waiting for a lock that another connection holds: a busy database is left to its writer.
    open.busyTimeoutMs = 0;
    auto connection = Connection::open(file, open);
    if (!connection) {
        return connection.error();
    }
    (void)connection->checkpoint();
    const fs::path journal = sidePath(folder, "-journal");
    // Checked after the open and the checkpoint, since a rollback by the engine may already have
    // taken the journal away.
    if (fs::exists(journal, ec)) {
        // The write lock: refused while another connection writes, whose
        // journal this is.
        auto writing = Transaction::begin(*connection, Transaction::Mode::Exclusive);
        // The header is read inside the transaction, because before it a live writer might not
        // have written the header yet. When the transaction is refused the journal stays and the
        // result is still success.
        if (writing && neverReplayed(journal)) {
            std::error_code removed;
            fs::remove(journal, removed);
            if (removed) {
                return makeError(
                    ErrorCode::Io,
                    message(ALMANOR_TEXT("almanor::data", "the journal %1 cannot be removed: %2"),
                            {journal.string(), removed.message()}),
                    removed.value());
            }
        }
    }
    // The transaction went out of scope with the block above, so it has ended before its
    // connection closes.
    connection->close();
    return {};
}

}  // namespace almanor::data
