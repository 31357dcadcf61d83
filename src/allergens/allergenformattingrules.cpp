/*
 * Edits the formatting table through one cursor whose current row is the chosen word. Choosing a
 * word moves the cursor, and the getters and setters then act on that row; at end of file there is
 * no current word, so getters return empty values and setters do nothing. Edits stay pending in
 * the cursor until they are saved or discarded, and changes are announced through the notifier if
 * there is one.
 */
#include "allergens/allergenformattingrules.h"

#include "ui/wording.h"

#include "allergens/core/bolding.h"

namespace almanor::allergens {

AllergenFormattingRules::AllergenFormattingRules(data::Workspace& workspace,
                                                 app::WorkspaceNotifier* notifier)
    : workspace_(workspace), notifier_(notifier), lookup_(workspace.cursor(kLookup)) {}

QStringList AllergenFormattingRules::words() const {
    QStringList list;
    for (std::int64_t recno : lookup_->visibleRecords()) {
        list << QString::fromStdString(lookup_->row(recno)->text("in")).trimmed();
    }
    return list;
}

// The typed word goes through wordKey, the same form addWord stores, so the seek compares like
// with like.
bool AllergenFormattingRules::chooseWord(const QString& word) {
    return lookup_->seek(data::Value(wordKey(word.toStdString())));
}

bool AllergenFormattingRules::chooseFirstWord() {
    return lookup_->goTop();
}

QString AllergenFormattingRules::currentWord() const {
    return lookup_->eof() ? QString() : QString::fromStdString(lookup_->text("in")).trimmed();
}

int AllergenFormattingRules::action() const {
    return lookup_->eof() ? 0 : static_cast<int>(lookup_->number("action"));
}

QString AllergenFormattingRules::outputText() const {
    return lookup_->eof() ? QString() : QString::fromStdString(lookup_->text("out"));
}

// Choosing the action already stored writes nothing, so it leaves no pending change behind and
// announces nothing.
data::Status AllergenFormattingRules::setAction(int action) {
    if (lookup_->eof() || action == this->action()) {
        return {};
    }
    ALMANOR_TRY(lookup_->replace("action", data::Value(static_cast<double>(action))));
    announce();
    return {};
}

data::Status AllergenFormattingRules::setOutputText(const QString& text) {
    if (lookup_->eof() || text == this->outputText()) {
        return {};
    }
    ALMANOR_TRY(lookup_->replace("out", data::Value(text.toStdString())));
    announce();
    return {};
}

QString AllergenFormattingRules::addProblem(const QString& typed) {
    return app::wording(wordProblem(typed.toStdString()));
}

// Three cases: a deleted row is recalled with its old settings, an unknown word is appended with
// the given ones, and a live word is merely made current. A refused word returns success without
// adding anything, so callers ask addProblem first.
data::Status AllergenFormattingRules::addWord(const QString& typed, int action,
                                              const QString& out) {
    if (!addProblem(typed).isEmpty()) {
        return {};
    }
    const std::string key = wordKey(typed.toStdString());
    lookup_->setShowDeleted(true);
    const bool found = lookup_->seek(data::Value(key));
    const bool deleted = found && lookup_->deleted();
    data::Status status;
    if (deleted) {
        status = lookup_->recall();
    }
    // Switched back before the status is checked, since an early return would leave deleted rows
    // visible in words().
    lookup_->setShowDeleted(false);
    ALMANOR_TRY(status);
    if (!found) {
        ALMANOR_TRY(lookup_->append());
        ALMANOR_TRY(lookup_->replace("in", data::Value(key)));
        ALMANOR_TRY(lookup_->replace("action", data::Value(static_cast<double>(action))));
        ALMANOR_TRY(lookup_->replace("out", data::Value(out.toStdString())));
    }
    chooseWord(QString::fromStdString(key));
    announce();
    return {};
}

data::Status AllergenFormattingRules::deleteWord() {
    if (lookup_->eof()) {
        return {};
    }
    ALMANOR_TRY(lookup_->deleteRow());
    lookup_->goTop();
    announce();
    return {};
}

bool AllergenFormattingRules::hasPendingChanges() const {
    return lookup_->hasPendingChanges();
}

// The update runs inside a transaction, so a failure part way through is rolled back and its error
// is returned to the caller.
data::Status AllergenFormattingRules::save() {
    ALMANOR_TRY(workspace_.beginTransaction());
    if (auto status = lookup_->tableUpdate(true, true); !status) {
        workspace_.rollback();
        return status;
    }
    ALMANOR_TRY(workspace_.endTransaction());
    announce();
    return {};
}

void AllergenFormattingRules::discard() {
    lookup_->revert(true);
    announce();
}

void AllergenFormattingRules::announce() {
    if (notifier_ != nullptr) {
        notifier_->announceRowsReset(QString::fromStdString(kLookup));
    }
}

}  // namespace almanor::allergens
