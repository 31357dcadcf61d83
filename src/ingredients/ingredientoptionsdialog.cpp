/*
 * Lets the user pick three print options for one recipe and writes them back to that recipe's row
 * when the dialog closes. The constructor reads the current row's id and `prefs` and turns each
 * character into a checked radio button. Closing by any route ends in `done`, which calls
 * `writeBack` to build the string again from the buttons. The cursor is shared with the caller and
 * may have moved in between, so the row is found again by id and the caller's position is restored
 * afterwards.
 */
#include "ingredients/ingredientoptionsdialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "data/cursor.h"
#include "ingredients/close_row.h"
#include "ingredients/edittexts.h"
#include "ui/errorreport.h"

namespace almanor::ingredients {

// Anything other than 'T' or 'F', a blank included, counts as Default, so an unexpected character
// never fails.
IngredientOptionsDialog::Choice IngredientOptionsDialog::fromPref(QChar c) {
    if (c == QLatin1Char('T')) {
        return Show;
    }
    return c == QLatin1Char('F') ? Hide : Default;
}

QChar IngredientOptionsDialog::toPref(Choice choice) {
    switch (choice) {
        case Show:
            return QLatin1Char('T');
        case Hide:
            return QLatin1Char('F');
        case Default:
            break;
    }
    return QLatin1Char(' ');
}

IngredientOptionsDialog::IngredientOptionsDialog(data::Cursor& recipes, const QString& recipeName,
                                                 QWidget* parent)
    : QDialog(parent), recipes_(recipes) {
    setObjectName(QStringLiteral("ingredoptions"));
    setWindowTitle(texts::printOptionsFor() + QLatin1Char(' ') + recipeName.trimmed());
    QString prefs;
    // With no current row `id_` stays 0, and `writeBack` then stores nothing.
    if (!recipes_.eof()) {
        // The recipe tree reads its rows without the print options.
        if (auto status = recipes_.readWhole(recipes_.recno()); !status) {
            app::fatalError(static_cast<int>(status.error().code) + 1,
                            QString::fromStdString(status.error().describe()), 0,
                            QStringLiteral("ingredoptions.init"));
        }
        id_ = recipes_.integer("id");
        prefs = QString::fromStdString(recipes_.text("prefs"));
    }
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    const std::array<QString, 3> captions = {tr("Percentages"), tr("Weights"), tr("Declarations")};
    const std::array<QString, 3> names = {QStringLiteral("optpercentages"),
                                          QStringLiteral("optweights"),
                                          QStringLiteral("optdeclarations")};
    // `g` serves both as the Group value and as the character position in `prefs`, so captions and
    // names must keep that order.
    for (int g = 0; g < 3; ++g) {
        auto* box = new QGroupBox(captions[static_cast<std::size_t>(g)], this);
        box->setObjectName(names[static_cast<std::size_t>(g)]);
        auto* boxLayout = new QVBoxLayout(box);
        auto* buttons = new QButtonGroup(this);
        groups_[static_cast<std::size_t>(g)] = buttons;
        const std::pair<const char*, QString> options[] = {
            {"default", tr("Default")}, {"show", tr("Show")}, {"hide", tr("Hide")}};
        int c = 0;
        for (const auto& [name, caption] : options) {
            auto* option = new QRadioButton(caption, box);
            option->setObjectName(names[static_cast<std::size_t>(g)] + QLatin1String(name));
            // The button ids 0, 1, 2 are the Choice values; `choice` and `setChoice` cast between
            // them, so the options must stay in enum order.
            buttons->addButton(option, c++);
            boxLayout->addWidget(option);
        }
        // A short string leaves the remaining groups on Default: "T" gives Show, Default, Default.
        const QChar pref = g < prefs.size() ? prefs.at(g) : QLatin1Char(' ');
        buttons->button(fromPref(pref))->setChecked(true);
        row->addWidget(box);
    }
    QPushButton* close = addCloseRow(layout, this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

IngredientOptionsDialog::Choice IngredientOptionsDialog::choice(Group group) const {
    const int id = groups_[static_cast<std::size_t>(group)]->checkedId();
    return id < 0 ? Default : static_cast<Choice>(id);
}

void IngredientOptionsDialog::setChoice(Group group, Choice choice) {
    groups_[static_cast<std::size_t>(group)]->button(choice)->setChecked(true);
}

// QDialog sends both accept and reject through here, so Escape stores the options just as the
// close button does.
void IngredientOptionsDialog::done(int result) {
    writeBack();
    QDialog::done(result);
}

void IngredientOptionsDialog::writeBack() {
    if (written_ || id_ == 0) {
        return;
    }
    // Set before the write, so a second `done` does not store again, even after a failed write.
    written_ = true;
    QString prefs;
    for (Group g : {Percentages, Weights, Declarations}) {
        prefs += toPref(choice(g));
    }
    // The row of the recipe the dialog opened on, wherever the pointer is now.
    const std::int64_t recno = recipes_.recno();
    const bool atEnd = recipes_.eof();
    const bool found =
        recipes_.locate([this](const data::Cursor& c) { return c.integer("id") == id_; });
    if (found) {
        if (auto status = recipes_.replace("prefs", data::Value(prefs.toStdString())); !status) {
            app::fatalError(static_cast<int>(status.error().code) + 1,
                            QString::fromStdString(status.error().describe()), 0,
                            QStringLiteral("ingredoptions.writeBack"));
        }
    }
    // `locate` moved the pointer. Going to the bottom and skipping once puts it past the last row,
    // where it was or where a vanished row leaves it.
    if (atEnd || !recipes_.goRecord(recno)) {
        recipes_.goBottom();
        recipes_.skip();
    }
}

}  // namespace almanor::ingredients
