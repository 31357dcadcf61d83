// The usage window (`ingreduse`): the recipes whose stored lines use an
// ingredient. Tied to the ingredient tree, one per tree; a double click
// loads the recipe into the open recipe editor.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace almanor::data {
class Database;
}

namespace almanor::ingredients {

struct RecipeUse {
    std::int64_t id = 0;
    QString name;
};

// The stored recipes with a line of the ingredient, by name.
std::vector<RecipeUse> recipesUsing(data::Database& database, std::int64_t ingredientId);

class UsageWindow : public QWidget {
    Q_OBJECT
  public:
    // `loadRecipe`: the open recipe editor's loadRecipe; false or
    // empty while none is open.
    UsageWindow(data::Database& database, std::function<bool(std::int64_t)> loadRecipe,
                QWidget* parent = nullptr);

    // Shows the use of the ingredient with the node `key` and text `text`.
    void showUsage(const QString& key, const QString& text);

    // The node whose use is shown.
    const QString& shownKey() const { return shownKey_; }
    QLabel* label() const { return label_; }
    QListWidget* list() const { return list_; }
    const std::vector<RecipeUse>& recipes() const { return recipes_; }

  private:
    void chosen(QListWidgetItem* item);

    data::Database& database_;
    std::function<bool(std::int64_t)> loadRecipe_;
    std::vector<RecipeUse> recipes_;
    QString shownKey_;
    QLabel* label_ = nullptr;
    QListWidget* list_ = nullptr;
};

}  // namespace almanor::ingredients
