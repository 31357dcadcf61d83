// The message and caption texts of the backup, restore and cleanup screens.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace almanor::maintenance::texts {

// Every text is translated when it is asked for (scope "almanor::maintenance").

inline QString problemTitle() {
    // The first argument is the translation context and the second the lookup key, here as in the
    // functions below. Both must match the translation catalogue exactly; when no entry matches,
    // translate returns the English text itself. The texts stay literals inside the call because
    // Qt's extraction tool reads them from the source.
    return QCoreApplication::translate("almanor::maintenance", "Problem");
}

inline QString archiveReadOnly() {
    return QCoreApplication::translate("almanor::maintenance",
                                       "The chosen archive is read-only and cannot be replaced.");
}
inline QString archiveExists() {
    return QCoreApplication::translate("almanor::maintenance", "The archive already exists");
}
// The leading space belongs to the text and to the lookup key. Trimming it would lose the existing
// translation as well as the gap before the question.
inline QString overwriteQuestion() {
    return QCoreApplication::translate("almanor::maintenance", " Do you want to overwrite it");
}
// The compiler joins the adjacent literals into one key before the lookup. The space after "try"
// is therefore needed: without it the text would read "tryagain.".
inline QString databaseInUse() {
    return QCoreApplication::translate(
        "almanor::maintenance",
        "The database is in use by another screen, user or program. Close it everywhere and try "
        "again.");
}
inline QString backupNotPossible() {
    return QCoreApplication::translate("almanor::maintenance", "Backup Not Possible");
}
inline QString someFilesInUse() {
    return QCoreApplication::translate("almanor::maintenance", "Some data files are in use.");
}
inline QString noPermissionToReplace() {
    return QCoreApplication::translate("almanor::maintenance",
                                       "You do not have permission to replace the old archive.");
}
// The dots are three full stops, not the single ellipsis character. Swapping them would make a
// different key, and the text would fall back to English until the catalogue follows.
inline QString backingUp() {
    return QCoreApplication::translate("almanor::maintenance", "Backing up...");
}
inline QString backupCommencing() {
    return QCoreApplication::translate("almanor::maintenance", "Backup commencing");
}
inline QString copying() {
    return QCoreApplication::translate("almanor::maintenance", "Copying");
}
// The colon makes this a different key from the one in fileSkipped, so the two need separate
// entries in the catalogue.
inline QString fileSkippedColon() {
    return QCoreApplication::translate("almanor::maintenance", "File skipped:");
}
// There is no placeholder here or in filesSkipped, so a count cannot be filled in with arg() and
// has to be joined to the text.
inline QString filesProcessed() {
    return QCoreApplication::translate("almanor::maintenance", "Files Processed");
}
inline QString filesSkipped() {
    return QCoreApplication::translate("almanor::maintenance", "Files Skipped");
}
inline QString backupComplete() {
    return QCoreApplication::translate("almanor::maintenance", "Backup complete");
}
inline QString backupIncomplete() {
    return QCoreApplication::translate("almanor::maintenance", "Backup incomplete");
}
inline QString folderToBackUp() {
    return QCoreApplication::translate("almanor::maintenance", "Folder to back up");
}
// This has the form of a Qt file dialog filter: a description, then the patterns in parentheses,
// separated by spaces. Both spellings are listed because matching can depend on letter case, so
// that "data.zip" and "DATA.ZIP" are both shown. A translation may change the description but must
// keep the parentheses and the patterns.
inline QString zipFiles() {
    return QCoreApplication::translate("almanor::maintenance", "Zip files (*.zip *.ZIP)");
}

inline QString originUnknown() {
    return QCoreApplication::translate("almanor::maintenance",
                                       "The folder this archive was made from is not known.");
}
inline QString originDifferent() {
    return QCoreApplication::translate("almanor::maintenance",
                                       "This archive was made from a different folder.");
}
inline QString restoreAnyway() {
    return QCoreApplication::translate("almanor::maintenance", "Do you want to restore it anyway?");
}
inline QString differentData() {
    return QCoreApplication::translate("almanor::maintenance", "Different Data");
}
inline QString restoreNotPossible() {
    return QCoreApplication::translate("almanor::maintenance", "Restore Not Possible");
}
inline QString programFolderRefused() {
    return QCoreApplication::translate("almanor::maintenance",
                                       "The program's own folder cannot be the destination.");
}
inline QString invalidDestination() {
    return QCoreApplication::translate("almanor::maintenance", "Invalid Destination");
}
inline QString restoreCommencing() {
    return QCoreApplication::translate("almanor::maintenance", "Restore commencing");
}
inline QString restoring() {
    return QCoreApplication::translate("almanor::maintenance", "Restoring");
}
// Without the colon this is a key of its own; changing one of the two texts does not change the
// other.
inline QString fileSkipped() {
    return QCoreApplication::translate("almanor::maintenance", "File skipped");
}
inline QString results() {
    return QCoreApplication::translate("almanor::maintenance", "Results");
}
inline QString restoreComplete() {
    return QCoreApplication::translate("almanor::maintenance", "Restore complete");
}
// %1 is the place for QString::arg. With "/data/old" the text becomes "The folder's other files
// were moved to /data/old". A translation must keep %1, or the folder's name has nowhere to go.
inline QString otherFilesSetAside() {
    return QCoreApplication::translate("almanor::maintenance",
                                       "The folder's other files were moved to %1");
}
inline QString restoreIncomplete() {
    return QCoreApplication::translate("almanor::maintenance", "Restore incomplete");
}
inline QString archiveEmpty() {
    return QCoreApplication::translate("almanor::maintenance", "The archive is empty");
}
inline QString archiveEndsEarly() {
    return QCoreApplication::translate("almanor::maintenance", "The archive ends prematurely");
}
inline QString archiveRefused() {
    return QCoreApplication::translate("almanor::maintenance", "The archive was refused");
}
inline QString restoredDataValid() {
    return QCoreApplication::translate("almanor::maintenance", "The restored data is valid");
}
// The finding and its consequence form one key, so they are translated together and cannot be
// shown separately through this function.
inline QString restoredDataInvalid() {
    return QCoreApplication::translate("almanor::maintenance",
                                       "The restored data failed its check: Repair Mode Only");
}
inline QString folderToRestoreInto() {
    return QCoreApplication::translate("almanor::maintenance", "Folder to restore into");
}
inline QString noSuchFile() {
    return QCoreApplication::translate("almanor::maintenance", "That file does not exist.");
}
// The patterns are those of zipFiles, but the description differs and so does the key. A new file
// extension has to be added in both functions and in their translations.
inline QString compressedZipFiles() {
    return QCoreApplication::translate("almanor::maintenance",
                                       "Compressed zip files (*.zip *.ZIP)");
}
inline QString selectBackup() {
    return QCoreApplication::translate("almanor::maintenance", "Select Backup");
}

// The second literal continues the sentence of the first, so the space after "other" must stay.
inline QString cleanupNeedsExclusiveUse() {
    return QCoreApplication::translate(
        "almanor::maintenance",
        "The data cleanup needs the data to itself. Close the other screens and make sure no other "
        "user or program has the data open.");
}

// Captions that the screens share.
inline QString sourceCaption() {
    return QCoreApplication::translate("almanor::maintenance", "Source");
}
inline QString destinationCaption() {
    return QCoreApplication::translate("almanor::maintenance", "Destination");
}
inline QString selectCaption() {
    return QCoreApplication::translate("almanor::maintenance", "Select...");
}
// RunPanel::addRows puts this into a label to which it keeps no pointer, so the text stays as it
// was when the rows were added.
inline QString progressCaption() {
    return QCoreApplication::translate("almanor::maintenance", "Progress");
}
// makeHelpButton asks for this once, when it makes the button. A language installed later does not
// change a button that already exists.
inline QString helpCaption() {
    return QCoreApplication::translate("almanor::maintenance", "Help");
}
// RunPanel reads this in its constructor, so a translation has to be installed before the panel is
// made.
inline QString closeCaption() {
    return QCoreApplication::translate("almanor::maintenance", "Close");
}
// The save dialog of the backup archive.
inline QString backupDataCaption() {
    return QCoreApplication::translate("almanor::maintenance", "Backup Data");
}

}  // namespace almanor::maintenance::texts
