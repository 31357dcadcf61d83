/*
 * Lists recipe names with each id kept in its item, and closes as accepted with the id of the one
 * double-clicked.
 */
#include "recipes/recipeusersdialog.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "recipes/texts.h"

namespace almanor::recipes {

RecipeUsersDialog::RecipeUsersDialog(const QString& recipeName,
                                     const std::vector<std::pair<std::int64_t, QString>>& users,
                                     QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ChildRecipes"));
    setWindowTitle(texts::usersCaption(recipeName));
    setProperty("HelpContextID", kHelpTopic);
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lstrecipes"));
    for (const auto& [id, name] : users) {
        // Giving the list as parent appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(name, list_);
        item->setData(Qt::UserRole, QVariant::fromValue<qint64>(id));
    }
    layout->addWidget(list_);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // Stored before accept, so the caller can read it as soon as the dialog ends; until then
        // it is 0.
        chosen_ = item->data(Qt::UserRole).toLongLong();
        accept();
    });
    resize(300, 240);
}

}  // namespace almanor::recipes
