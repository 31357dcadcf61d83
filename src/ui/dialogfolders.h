// Where the file dialogs start: the folder last chosen for the same purpose
// (a dialog's caption names its purpose), else the user's documents folder,
// unless the caller gives a folder of its own. Kept for the run.
#pragma once

#include <QHash>
#include <QString>

namespace almanor::app {

class DialogFolders {
  public:
    // The user's documents folder (the home folder where there is none).
    static QString documentsFolder();

    // The start of a dialog for `purpose`. `given` is the caller's start: a
    // folder or file path is kept as it is when it is absolute; a bare file
    // name (a suggested name) or nothing starts in the purpose's last
    // folder, or the documents folder, with the name kept.
    QString startFor(const QString& purpose, const QString& given) const;
    // Notes the folder of what was chosen: `chosen` itself when it is a
    // folder, else the folder it is in. An empty choice (a cancel) is no use.
    void remember(const QString& purpose, const QString& chosen, bool isFolder);

    // The folders of the dialogs of the program.
    static DialogFolders& program();

  private:
    QHash<QString, QString> last_;
};

}  // namespace almanor::app
