// The rules of the allergen formatting screen (`allergentablemanager`): the
// words of the formatting table, the action and output text of the current
// word, adding, deleting and saving. Works on the screen's private workspace
// with the table open under `Lookup`, order `words`, buffered. Words are
// stored in lower case without surrounding blanks, as the marking finds them.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

#include "data/workspace.h"
#include "ui/datagateway.h"

namespace almanor::allergens {

class AllergenFormattingRules {
  public:
    static inline const std::string kLookup = "Lookup";

    explicit AllergenFormattingRules(data::Workspace& workspace,
                                     app::WorkspaceNotifier* notifier = nullptr);

    // The live words in word order.
    QStringList words() const;
    // Makes the word's row current; false when there is none.
    bool chooseWord(const QString& word);
    bool chooseFirstWord();
    // The current word, "" when there is none.
    QString currentWord() const;
    int action() const;  // 0 bold, 1 append, 2 replace
    // The text the action appends or puts in the word's place.
    QString outputText() const;
    data::Status setAction(int action);
    data::Status setOutputText(const QString& text);

    // Why the word cannot be added, or "" when it can.
    static QString addProblem(const QString& typed);
    // Adds the word with the settings shown, or brings a deleted row of it
    // back with its own; a live word stays as it is. The word becomes current.
    data::Status addWord(const QString& typed, int action, const QString& out);
    // Deletes the current word; the first word becomes current.
    data::Status deleteWord();

    bool hasPendingChanges() const;
    // Every pending row or none, overwriting what others changed; on failure
    // the changes stay pending.
    data::Status save();
    void discard();

  private:
    void announce();

    data::Workspace& workspace_;
    app::WorkspaceNotifier* notifier_;
    data::Cursor* lookup_;
};

}  // namespace almanor::allergens
