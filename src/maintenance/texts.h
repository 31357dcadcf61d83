// Texts of the backup, restore and cleanup screens.
#pragma once

#include <QString>

namespace almanor::app {

inline const QString CS_PROBLEM = QStringLiteral("Problem");

inline const QString BACKUP_FILEREADONLY =
    QStringLiteral("The chosen archive is read-only and cannot be replaced.");
inline const QString BACKUP_FILEEXISTS = QStringLiteral("The archive already exists");
inline const QString BACKUP_OVERWRITE = QStringLiteral(" Do you want to overwrite it");
inline const QString BACKUP_DBINUSE = QStringLiteral(
    "The database is in use by another screen, user or program. Close it everywhere and try "
    "again.");
inline const QString BACKUP_CANNOTBACKUP = QStringLiteral("Backup Not Possible");
inline const QString BACKUP_SOMEINUSE = QStringLiteral("Some data files are in use.");
inline const QString BACKUP_NOPERMISSION =
    QStringLiteral("You do not have permission to replace the old archive.");
inline const QString BACKUP_PROGRESS = QStringLiteral("Backing up...");
inline const QString BACKUP_COMMENCING = QStringLiteral("Backup commencing");
inline const QString BACKUP_COPYING = QStringLiteral("Copying");
inline const QString BACKUP_FILESKIPPED = QStringLiteral("File skipped:");
inline const QString BACKUP_FILESPROCESSED = QStringLiteral("Files Processed");
inline const QString BACKUP_FILESSKIPPED = QStringLiteral("Files Skipped");
inline const QString BACKUP_COMPLETE = QStringLiteral("Backup complete");
inline const QString BACKUP_INCOMPLETE = QStringLiteral("Backup incomplete");
inline const QString BACKUP_SOURCEFOLDER = QStringLiteral("Folder to back up");
inline const QString BACKUP_ZIPFILES = QStringLiteral("Zip files (*.zip *.ZIP)");

inline const QString RESTORE_FROMUNKNOWN =
    QStringLiteral("The folder this archive was made from is not known.");
inline const QString RESTORE_FROMDIFFERENT =
    QStringLiteral("This archive was made from a different folder.");
inline const QString RESTORE_RESTOREANYWAY = QStringLiteral("Do you want to restore it anyway?");
inline const QString RESTORE_DIFFERENTDB = QStringLiteral("Different Data");
inline const QString RESTORE_DBINUSE = BACKUP_DBINUSE;
inline const QString RESTORE_SOMEINUSE = BACKUP_SOMEINUSE;
inline const QString RESTORE_CANNOTRESTORE = QStringLiteral("Restore Not Possible");
inline const QString RESTORE_PROGFOLDER =
    QStringLiteral("The program's own folder cannot be the destination.");
inline const QString RESTORE_INVALIDDEST = QStringLiteral("Invalid Destination");
inline const QString RESTORE_COMMENCE = QStringLiteral("Restore commencing");
inline const QString RESTORE_RESTORING = QStringLiteral("Restoring");
inline const QString RESTORE_SKIPPEDFILE = QStringLiteral("File skipped");
inline const QString RESTORE_RESULTS = QStringLiteral("Results");
inline const QString RESTORE_COMPLETE = QStringLiteral("Restore complete");
inline const QString RESTORE_INCOMPLETE = QStringLiteral("Restore incomplete");
inline const QString RESTORE_EMPTYZIP = QStringLiteral("The archive is empty");
inline const QString RESTORE_PREM_END = QStringLiteral("The archive ends prematurely");
inline const QString RESTORE_UNEXPECTEDERROR = QStringLiteral("The archive was refused");
inline const QString RESTORE_DBCVALID = QStringLiteral("The restored data is valid");
inline const QString RESTORE_DBCINVALID =
    QStringLiteral("The restored data failed its check: Repair Mode Only");
inline const QString RESTORE_FOLDER = QStringLiteral("Folder to restore into");
inline const QString BACKUPLOCATOR_NOSUCHFILE = QStringLiteral("That file does not exist.");
inline const QString BACKUPLOCATOR_COMPRESSEDZIP =
    QStringLiteral("Compressed zip files (*.zip *.ZIP)");
inline const QString BACKUPLOCATOR_SELECTBACKUP = QStringLiteral("Select Backup");

inline const QString CLEANUP_COULDNTGETEXCL = QStringLiteral(
    "The data cleanup needs the data to itself. Close the other screens and make sure no other "
    "user or program has the data open.");

}  // namespace almanor::app
