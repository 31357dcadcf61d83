// Copying a whole store between two open databases of any engine: every
// table of the source with its catalogue, each row with its record number
// and its deletion mark, read from one consistent snapshot of the source and
// written in one transaction on the destination.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/ciphersettings.h"
#include "data/database.h"
#include "data/result.h"

namespace almanor::data {

// Called once per stored table as its rows are copied (the table's name as
// the catalogue spells it, and the rows copied), and at named points
// ("copy:rows" after the last row, before the commit) so that tests can stop
// a copy there.
struct CopyObserver {
    std::function<void(std::string_view table, std::int64_t rows)> onTable;
    std::function<void(std::string_view point)> testPoint;
};

// Replaces what `destination` stores by what `source` stores: the
// destination's own tables are dropped, the source's are made from the
// source's catalogue (so a store of an older structure copies as it is), the
// catalogue rows are taken over in their order and every row in record order
// with `_recno` and `_deleted`; the row keys then continue after the highest.
// The source is read in one snapshot (a read transaction; on a server one
// repeatable-read, read-only transaction), the destination written in one
// transaction: on any failure it keeps what it held. Neither may be in a
// transaction. Both catalogues are read again afterwards.
Status copyStore(Database& source, Database& destination, const CopyObserver& observer = {});

// Makes "nutri.dbc" in the existing folder `folder` (which must not hold one)
// under `cipher` (none: plain) and copies the source's store into it: a file
// of the source's data as of one moment, e.g. the database of a server's backup.
Status copyStoreIntoFolder(Database& source, const std::filesystem::path& folder,
                           const std::optional<CipherSettings>& cipher,
                           const CopyObserver& observer = {});

// Replaces the data of the server that the directory `serverDirectory` names
// by the source's store: an empty server database gets the catalogue first
// (and loses it again when the copy fails), one that holds a store has its
// tables replaced by copyStore, in one transaction.
Status replaceServerStore(Database& source, const std::filesystem::path& serverDirectory,
                          const CopyObserver& observer = {});

struct CopyOptions {
    // The cipher of the source folder's database (a plain one opens whatever
    // this says); unused for a server.
    std::optional<CipherSettings> sourceCipher;
    // The cipher of a destination folder's new database; none: plain.
    std::optional<CipherSettings> destinationCipher;
    CopyObserver observer;
};

// The prefix of the work folder in which a destination folder's database is
// built before it is moved into place.
inline constexpr std::string_view kCopyWorkPrefix = ".almanor-copy-";

// Copies the data of the data directory `source` (a folder or one that names a
// server) into `destination`:
// - a folder (made when missing) that must be empty: its "nutri.dbc" is built
//   in a work folder inside it and moved into place without replacing
//   anything, so it holds no database or a complete one;
// - a directory that names a server, whose database must hold no tables.
// A destination that holds data is refused (AlreadyExists) and left alone.
Status copyDirectoryData(const std::filesystem::path& source,
                         const std::filesystem::path& destination, const CopyOptions& options);

}  // namespace almanor::data
