/*
 * Serves the full and the short declaration of one item without disturbing the record pointer that
 * other screens share. Reads go through itemRow(), which fetches the row aside and remembers its
 * record number in itemRecord_; writes go through writeField(), which moves the pointer to that
 * record and then puts it back. showItem() must run before a revert, because it takes the texts a
 * new row returns to, and the constructor calls it for the first item. Previews use a private
 * cursor on the formatting table.
 */
#include "allergens/declarationsrules.h"

#include "allergens/core/wordstore.h"
#include "allergens/screen_parts.h"

namespace almanor::allergens {

namespace {

std::string fieldOf(DeclarationKind kind) {
    return kind == DeclarationKind::Short ? "shortdec" : "fulldec";
}

}  // namespace

DeclarationsRules::DeclarationsRules(data::Workspace& workspace, const QString& table,
                                     std::int64_t itemId, app::WorkspaceNotifier* notifier)
    : workspace_(workspace),
      servesRecipes_(table.startsWith(QLatin1Char('R'), Qt::CaseInsensitive)),
      itemId_(itemId),
      notifier_(notifier) {
    const std::string source = servesRecipes_ ? "recipegroup" : "nutridat";
    // May be null when the workspace has no such table. itemRow() then finds nothing, so the
    // readers return empty text and the setters succeed without writing.
    items_ = workspace.cursor(workspace.alias(source));
    lookupAlias_ = freeAlias(workspace, "Lookup");
    if (auto cursor = workspace.use(kWordTableName, lookupAlias_,
                                    {false, data::Buffering::None, kWordOrder})) {
        wordCursor_ = *cursor;
    }
    showItem(itemId);
}

// Closes just the cursor opened here; items_ belongs to the opening window and stays open. The
// workspace is held by reference and must outlive this object.
DeclarationsRules::~DeclarationsRules() {
    if (wordCursor_ != nullptr) {
        workspace_.close(lookupAlias_);
    }
}

// Tries the record found last, then searches the visible rows, and returns nothing when the item
// is gone. As a side effect itemRecord_ holds the row's record number after a success, which
// writeField() and revertField() rely on.
std::optional<data::RowView> DeclarationsRules::itemRow() {
    if (items_ == nullptr) {
        return std::nullopt;
    }
    auto matches = [this](const data::RowView& row) {
        return !row.deleted() && data::valueInteger(row.value("id")) == itemId_;
    };
    // A tree reads its rows without the declarations: the item's row is
    // read whole when it is found.
    auto whole = [this](std::int64_t recno) -> std::optional<data::RowView> {
        if (!items_->isWhole(recno)) {
            // After a failed read the row counts as not found, so no caller takes a partly read
            // row for one with empty declarations.
            if (auto status = items_->readWhole(recno); !status) {
                reportUnexpected(status.error(), QStringLiteral("declarations.itemRow"));
                return std::nullopt;
            }
        }
        return items_->row(recno);
    };
    if (itemRecord_ != 0) {
        // The remembered number is only a hint: the row there is checked again for its `id` and
        // for deletion, and a mismatch leads to the full search.
        if (auto row = items_->row(itemRecord_); row && matches(*row)) {
            return whole(itemRecord_);
        }
    }
    for (std::int64_t recno : items_->visibleRecords()) {
        if (auto row = items_->row(recno); row && matches(*row)) {
            itemRecord_ = recno;
            return whole(recno);
        }
    }
    itemRecord_ = 0;
    return std::nullopt;
}

data::Status DeclarationsRules::writeField(const std::string& field, const std::string& value) {
    // Called for its side effect too: it brings itemRecord_ up to date before the pointer is moved
    // there.
    if (!itemRow()) {
        return {};
    }
    const std::int64_t target = itemRecord_;
    // Past the end there is no record to return to, so that position is noted apart from the
    // record number.
    const bool wasEof = items_->eof();
    const std::int64_t before = items_->recno();
    items_->goRecord(target);
    auto status = items_->replace(field, data::Value(value));
    // A new row keeps its record number when changed, so the item is found
    // there again.
    itemRecord_ = items_->recno();
    if (notifier_ != nullptr && status) {
        notifier_->announceRowChanged(QString::fromStdString(items_->alias()), itemRecord_);
    }
    // The end position is rebuilt by going to the last row and one step beyond it. Otherwise a
    // move is needed only if the pointer stood on another row than the item's.
    if (wasEof) {
        items_->goBottom();
        items_->skip();
    } else if (before != itemRecord_) {
        items_->goRecord(before);
    }
    return status;
}

void DeclarationsRules::showItem(std::int64_t itemId) {
    itemId_ = itemId;
    // Zero means no known record, so itemRow() searches afresh for the new item.
    itemRecord_ = 0;
    shownDeclaration_.reset();
    shownShortDeclaration_.reset();
    if (auto row = itemRow()) {
        shownDeclaration_ = row->text("fulldec");
        shownShortDeclaration_ = row->text("shortdec");
    }
}

bool DeclarationsRules::itemFound() {
    return itemRow().has_value();
}

QString DeclarationsRules::itemName() {
    auto row = itemRow();
    if (!row) {
        return {};
    }
    QString text = QString::fromStdString(row->text("name"));
    while (text.endsWith(QLatin1Char(' '))) {
        text.chop(1);
    }
    return text;
}

QString DeclarationsRules::declaration(DeclarationKind kind) {
    auto row = itemRow();
    return row ? forEditing(row->text(fieldOf(kind))) : QString();
}

QString DeclarationsRules::forEditing(const std::string& stored) {
    QString text = QString::fromStdString(stored);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

std::string DeclarationsRules::forStoring(const QString& editText) {
    QString text = editText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Runs after both folds to "\n"; applied directly to "a\r\nb" it would give "a\r\r\nb".
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toStdString();
}

data::Status DeclarationsRules::setDeclaration(const QString& editText, DeclarationKind kind) {
    auto row = itemRow();
    if (!row) {
        return {};
    }
    const std::string field = fieldOf(kind);
    // An unchanged text (line breaks aside) is not written, so that merely
    // showing a declaration never makes a pending change.
    if (forEditing(row->text(field)) == forEditing(forStoring(editText))) {
        return {};
    }
    return writeField(field, forStoring(editText));
}

// The full text goes first; if that fails the short one is left alone, and if the short one fails
// the full one is already back.
data::Status DeclarationsRules::revertDeclaration() {
    if (auto status = revertField(DeclarationKind::Full); !status) {
        return status;
    }
    return revertField(DeclarationKind::Short);
}

data::Status DeclarationsRules::revertField(DeclarationKind kind) {
    auto row = itemRow();
    if (!row) {
        return {};
    }
    const std::string field = fieldOf(kind);
    const std::string current = row->text(field);
    std::string wanted;
    if (row->state() == data::RowState::New) {
        const std::optional<std::string>& shown =
            kind == DeclarationKind::Short ? shownShortDeclaration_ : shownDeclaration_;
        wanted = shown.value_or(std::string());
    } else {
        // The stored text: the value the row was read with.
        const std::int64_t before = items_->recno();
        const bool wasEof = items_->eof();
        // oldValue() answers for the current row, so the pointer visits the item and is put back
        // before writeField() makes its own move.
        items_->goRecord(itemRecord_);
        wanted = data::valueText(items_->oldValue(field));
        if (wasEof) {
            items_->goBottom();
            items_->skip();
        } else {
            items_->goRecord(before);
        }
    }
    // Without a difference nothing is written, so Cancel on an untouched item makes no pending
    // change and sends no notice.
    if (current == wanted) {
        return {};
    }
    return writeField(field, wanted);
}

const WordTable& DeclarationsRules::words() {
    if (wordCursor_ != nullptr && wordCursor_->requery()) {
        words_ = readWordTable(*wordCursor_);
    }
    return words_;
}

QString DeclarationsRules::preview(const QString& editText, bool autoAllergens) {
    std::string text = previewLineBreaks(forStoring(editText));
    if (autoAllergens) {
        // With "milk" in the table as a Bold word, "milk, salt" becomes "^milk^, salt"; without
        // the automatic marking only the typed marks appear.
        text = rebuildstring(text, words());
    }
    return QString::fromStdString(text);
}

}  // namespace almanor::allergens
