/*
 * Supplies the default behaviour for stores that implement only the pure virtual functions: the
 * optional steps do nothing, report nothing or refuse, and the structure check is built on the
 * store's own openDatabase. The notifier turns each announcement straight into a signal, so a view
 * learns of a change only when the writer announces it.
 */
#include "ui/datagateway.h"

#include "data/upgrade.h"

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

void DataGateway::prepareKey(const QString& directory, const QString& passPhrase) {
    Q_UNUSED(directory)
    Q_UNUSED(passPhrase)
}

QStringList DataGateway::connectionWarnings(const QString& directory) {
    Q_UNUSED(directory)
    return {};
}

StructureCheck DataGateway::verifyStructures(const QString& directory) {
    StructureCheck check;
    DataError error;
    const std::unique_ptr<DatabaseHandle> database = openDatabase(directory, error);
    if (!database) {
        check.error = error;
        return check;
    }
    check.opened = true;
    // Versions compare as whole tenths: with 40 expected, a database at 39 is not ok and names 40
    // as the failed step, while 41 is both newer and ok. Nothing is upgraded here, so both version
    // texts stay equal.
    const int version = data::versionTenths(database->comment().toStdString());
    const int expected = data::expectedVersionTenths();
    check.versionBefore = QString::fromStdString(data::versionText(version));
    check.versionAfter = check.versionBefore;
    check.newer = version > expected;
    check.ok = version >= expected;
    if (!check.ok) {
        check.failedStep = QString::fromStdString(data::versionText(expected));
        check.error = {1, QStringLiteral("no update steps")};
    }
    return check;
}

bool DataGateway::createDataDirectory(const QString& directory, const QString&, bool,
                                      DataError& error) {
    error = {1, QStringLiteral("new data directories cannot be made here: %1").arg(directory),
             DataCause::Other};
    return false;
}

}  // namespace almanor::app
