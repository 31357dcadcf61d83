/*
 * Looks up the recipes that use an ingredient and lists them in a tool window. A node key becomes
 * an ingredient id, the id a list of recipes, and each list entry carries its recipe id, which a
 * double click hands to the loadRecipe_ callback. The window keeps only a reference to the
 * database, which must outlive it.
 */
#include "ingredients/usagewindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/store_reads.h"
#include "ingredients/close_row.h"
#include "ingredients/edittexts.h"
#include "tree/tied_windows.h"
#include "ui/errorreport.h"

namespace almanor::ingredients {

std::vector<RecipeUse> recipesUsing(data::Database& database, std::int64_t ingredientId) {
    std::vector<RecipeUse> recipes;
    auto fail = [](const data::Error& error) {
        // The engine's own code wins when there is one. Otherwise the enum value is raised by one,
        // so that a value of 0 is reported as 1 and not as "no error".
        app::fatalError(error.engineCode != 0 ? error.engineCode : static_cast<int>(error.code) + 1,
                        QString::fromStdString(error.describe()), 0,
                        QStringLiteral("ingreduse.Update"));
    };
    auto stored = data::ingredientUses(database, ingredientId);
    if (!stored) {
        fail(stored.error());
        return recipes;
    }
    for (const data::IdName& recipe : *stored) {
        recipes.push_back({recipe.id, QString::fromStdString(recipe.name).trimmed()});
    }
    return recipes;
}

UsageWindow::UsageWindow(data::Database& database, std::function<bool(std::int64_t)> loadRecipe,
                         QWidget* parent)
    : QWidget(parent, Qt::Tool), database_(database), loadRecipe_(std::move(loadRecipe)) {
    setObjectName(QStringLiteral("ingreduse"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("lblused"));
    label_->setWordWrap(true);
    layout->addWidget(label_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lstrecipes"));
    layout->addWidget(list_, 1);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdcancel"));
    QPushButton* close = addCloseRow(layout, this, {cancel});
    connect(close, &QPushButton::clicked, this, [this] { closeTied(this); });
    connect(cancel, &QPushButton::clicked, this, [this] { closeTied(this); });
    connect(list_, &QListWidget::itemDoubleClicked, this, &UsageWindow::chosen);
    resize(340, 300);
}

void UsageWindow::showUsage(const QString& key, const QString& text) {
    // "I42" gives 42. A key with another first letter, or with no number after the I, gives 0, and
    // the database is then not asked at all.
    const std::int64_t id = key.startsWith(QLatin1Char('I')) ? key.mid(1).toLongLong() : 0;
    recipes_ = id != 0 ? recipesUsing(database_, id) : std::vector<RecipeUse>{};
    shownKey_ = key;
    setWindowTitle(text);
    list_->clear();
    if (recipes_.empty()) {
        label_->setText(text + QLatin1Char(' ') + texts::isNotUsed());
        return;
    }
    label_->setText(text + QLatin1Char(' ') + texts::isUsedIn());
    for (const RecipeUse& recipe : recipes_) {
        // Passing list_ as the parent appends the entry and makes the list its owner, so the
        // clear() of the next call deletes it.
        auto* item = new QListWidgetItem(recipe.name, list_);
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(recipe.id));
    }
}

void UsageWindow::chosen(QListWidgetItem* item) {
    // Calling an empty std::function would throw, so a window without a callback ignores the
    // double click.
    if (item == nullptr || !loadRecipe_) {
        return;
    }
    loadRecipe_(item->data(Qt::UserRole).toLongLong());
}

}  // namespace almanor::ingredients
