/*
 * Reads, changes and previews the `fulldec` text of one item through the cursor that the workspace
 * already holds for ingredients or recipes. Whatever touches the item's row calls locate() first,
 * which moves that cursor's record pointer, and then works on the current row. Edited text passes
 * forStoring() on its way in and forEditing() on its way out; the preview adds the formatting
 * table, read through a second cursor opened here.
 */
#include "allergens/declarationrules.h"

#include "allergens/core/wordstore.h"

namespace almanor::allergens {

DeclarationRules::DeclarationRules(data::Workspace& workspace, const QString& table,
                                   std::int64_t itemId, app::WorkspaceNotifier* notifier)
    : workspace_(workspace),
      recipes_(table.startsWith(QLatin1Char('R'), Qt::CaseInsensitive)),
      itemId_(itemId),
      notifier_(notifier) {
    const std::string source = recipes_ ? "recipegroup" : "nutridat";
    table_ = workspace.cursor(workspace.GetAlias(source));
    lookupAlias_ = freeAlias(workspace, "Lookup");
    if (auto cursor = workspace.use(kWordTableName, lookupAlias_,
                                    {false, data::Buffering::None, kWordOrder})) {
        lookup_ = *cursor;
    }
    show(itemId);
}

DeclarationRules::~DeclarationRules() {
    if (lookup_ != nullptr) {
        workspace_.close(lookupAlias_);
    }
}

// Leaves the cursor on the item's row when it returns true, so callers read fields without a
// further search. The current row is tried first; eof is tested before `id`, as past the end there
// is no row to compare.
bool DeclarationRules::locate() {
    if (table_ == nullptr) {
        return false;
    }
    if (!table_->eof() && table_->integer("id") == itemId_) {
        return true;
    }
    const std::int64_t id = itemId_;
    return table_->locate([id](const data::Cursor& c) { return c.integer("id") == id; });
}

void DeclarationRules::show(std::int64_t itemId) {
    itemId_ = itemId;
    // Dropped before the search, so that an item that is not found leaves no text of the previous
    // one behind for a revert.
    shownDeclaration_.reset();
    if (locate()) {
        shownDeclaration_ = table_->text("fulldec");
    }
}

bool DeclarationRules::found() {
    return locate();
}

QString DeclarationRules::name() {
    if (!locate()) {
        return {};
    }
    QString text = QString::fromStdString(table_->text("name"));
    while (text.endsWith(QLatin1Char(' '))) {
        text.chop(1);
    }
    return text;
}

QString DeclarationRules::declaration() {
    return locate() ? forEditing(table_->text("fulldec")) : QString();
}

QString DeclarationRules::forEditing(const std::string& stored) {
    QString text = QString::fromStdString(stored);
    // CR LF goes first: with lone CRs replaced before it, "a\r\nb" would become "a\n\nb", one line
    // too many.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

std::string DeclarationRules::forStoring(const QString& editText) {
    QString text = editText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toStdString();
}

data::Status DeclarationRules::setDeclaration(const QString& editText) {
    if (!locate()) {
        return {};
    }
    const std::string stored = table_->text("fulldec");
    // An unchanged text (line breaks aside) is not written, so that merely
    // showing a declaration never makes a pending change.
    if (forEditing(stored) == forEditing(forStoring(editText))) {
        return {};
    }
    ALMANOR_TRY(table_->replace("fulldec", data::Value(forStoring(editText))));
    if (notifier_ != nullptr) {
        notifier_->announceRowChanged(QString::fromStdString(table_->alias()), table_->recno());
    }
    return {};
}

data::Status DeclarationRules::revertDeclaration() {
    if (!locate()) {
        return {};
    }
    std::string wanted;
    // A new row has no stored version, so the text taken by show() serves instead, or an empty one
    // when none was taken.
    if (table_->rowState() == data::RowState::New) {
        wanted = shownDeclaration_.value_or(std::string());
    } else {
        wanted = data::valueText(table_->oldValue("fulldec"));
    }
    if (table_->text("fulldec") == wanted) {
        return {};
    }
    ALMANOR_TRY(table_->replace("fulldec", data::Value(wanted)));
    if (notifier_ != nullptr) {
        notifier_->announceRowChanged(QString::fromStdString(table_->alias()), table_->recno());
    }
    return {};
}

const WordTable& DeclarationRules::words() {
    // Queried again for each preview, so changes to the formatting table show up; if that fails,
    // the words read last stay in use.
    if (lookup_ != nullptr && lookup_->requery()) {
        words_ = readWordTable(*lookup_);
    }
    return words_;
}

QString DeclarationRules::preview(const QString& editText, bool autoAllergens) {
    std::string text = previewLineBreaks(forStoring(editText));
    if (autoAllergens) {
        text = rebuildstring(text, words());
    }
    return QString::fromStdString(text);
}

}  // namespace almanor::allergens
