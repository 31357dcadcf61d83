// The list of the recipes that use the loaded one (form `ChildRecipes`): a
// double click chooses one; any other way out chooses none.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class QListWidget;

namespace almanor::recipes {

class RecipeUsersDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 20500;
    RecipeUsersDialog(const QString& recipeName,
                      const std::vector<std::pair<std::int64_t, QString>>& users,
                      QWidget* parent = nullptr);
    std::int64_t chosen() const { return chosen_; }
    QListWidget* list() const { return list_; }

  private:
    QListWidget* list_ = nullptr;
    std::int64_t chosen_ = 0;
};

}  // namespace almanor::recipes
