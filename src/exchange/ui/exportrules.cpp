/*
 * Holds the choices of an export (scope, format, target and chosen items) and carries it out. The
 * setters and chooseTarget fill that state; exportNow checks it, turns it into the selection the
 * format needs and writes to the target. Dialogs and messages go through the interaction, and what
 * other screens hold comes in through the neighbours' functions, so the rules run without a
 * window.
 */
#include "exchange/ui/exportrules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "data/workspace.h"
#include "exchange/csv_book.h"
#include "exchange/exchange.h"
#include "exchange/ui/texts.h"
#include "platform/qt_path.h"
#include "ui/interaction.h"
#include "ui/wording.h"

namespace almanor::exchange {

ExportRules::ExportRules(app::Interaction& ui, data::Workspace& workspace, QString dataDirectory,
                         ExportNeighbours neighbours)
    : ui_(ui),
      workspace_(workspace),
      dataDirectory_(std::move(dataDirectory)),
      neighbours_(std::move(neighbours)) {
    refreshChosen();
}

// Setting the format already in force keeps the target, so a repeated call does not cost the user
// the chosen path.
void ExportRules::setFormat(ExportFormat format) {
    if (format != format_) {
        target_.clear();
    }
    format_ = format;
}

// Without a chosenItems function the choice becomes empty, and exportNow then refuses the Selected
// scope.
void ExportRules::refreshChosen() {
    chosen_ = neighbours_.chosenItems ? neighbours_.chosenItems() : ChosenItems{};
}

bool ExportRules::chooseTarget() {
    QString chosen;
    if (format_ == ExportFormat::Json) {
        const QString start =
            target_.isEmpty() ? QDir::home().filePath(QStringLiteral("book.json")) : target_;
        chosen = ui_.chooseSaveFile(
            QCoreApplication::translate("almanor::exchange", "Export to"), start,
            QCoreApplication::translate("almanor::exchange", "JSON documents (*.json)"));
    } else {
        chosen = ui_.chooseFolder(
            QCoreApplication::translate("almanor::exchange", "Folder for the CSV files"),
            target_.isEmpty() ? QDir::homePath() : target_);
    }
    if (chosen.isEmpty()) {
        return false;
    }
    target_ = chosen;
    return true;
}

bool ExportRules::ready() const {
    return !target_.isEmpty();
}

// The result is false in every case, so a check in exportNow can tell the user and leave in one
// return statement.
bool ExportRules::refuse(const QString& text) {
    ui_.beep();
    ui_.warning(texts::exportTitle(), text);
    return false;
}

bool ExportRules::exportNow() {
    if (target_.isEmpty()) {
        return refuse(
            format_ == ExportFormat::Json
                ? QCoreApplication::translate("almanor::exchange", "Choose the file to export to.")
                : QCoreApplication::translate("almanor::exchange",
                                              "Choose the folder for the CSV files."));
    }
    refreshChosen();
    if (scope_ == ExportScope::Selected && chosen_.empty()) {
        return refuse(QCoreApplication::translate(
            "almanor::exchange", "Select an ingredient or a recipe in the trees first."));
    }
    // Any title returned here stops the export before a file is touched; without the function the
    // check is skipped.
    if (neighbours_.screensHoldingChanges) {
        const QStringList holding = neighbours_.screensHoldingChanges();
        if (!holding.isEmpty()) {
            return refuse(texts::changesHeld(holding));
        }
    }
    const bool whole = scope_ == ExportScope::WholeBook;
    const std::filesystem::path target = platform::toPath(target_);
    data::Status written;
    if (format_ == ExportFormat::Json) {
        // This selection has no whole-book flag: both id lists left empty stand for the whole
        // book. That is why an empty choice has to be refused above, as Selected with nothing
        // chosen would otherwise pass the same selection as WholeBook.
        ExportSelection selection;
        if (!whole) {
            selection.ingredientIds = chosen_.ingredients;
            selection.recipeIds = chosen_.recipes;
        }
        written = exportToFile(workspace_, selection, target);
    } else {
        CsvSelection selection;
        selection.wholeBook = whole;
        if (!whole) {
            selection.ingredients = chosen_.ingredients;
            selection.recipes = chosen_.recipes;
        }
        // A book that could not be built becomes a failed status, so both formats report their
        // errors through the one message below.
        auto book = buildCsvBook(workspace_, selection);
        written = book ? writeCsvBook(*book, target, {platform::toPath(dataDirectory_)})
                       : data::Status(book.error());
    }
    if (!written) {
        return refuse(QCoreApplication::translate("almanor::exchange", "Nothing was exported: %1")
                          .arg(app::wording(written.error())));
    }
    ui_.information(
        texts::exportTitle(),
        (format_ == ExportFormat::Json
             ? QCoreApplication::translate("almanor::exchange", "The book was exported to %1.")
             : QCoreApplication::translate("almanor::exchange",
                                           "The CSV files were written to %1."))
            .arg(QDir::toNativeSeparators(target_)));
    return true;
}

}  // namespace almanor::exchange
