// The print options dialog (`ingredoptions`): three options of a recipe for
// the label program, kept in `prefs` of its `recipegroup` row as " "
// (default), "T" (show) or "F" (hide) for percentages, weights and
// declarations, in that order.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>

class QButtonGroup;

namespace almanor::data {
class Cursor;
}

namespace almanor::ingredients {

class IngredientOptionsDialog : public QDialog {
    Q_OBJECT
  public:
    enum Choice { Default = 0, Show = 1, Hide = 2 };
    enum Group { Percentages = 0, Weights = 1, Declarations = 2 };

    // Works on the cursor's current row, found again by its id on closing.
    IngredientOptionsDialog(data::Cursor& recipes, const QString& recipeName,
                            QWidget* parent = nullptr);

    Choice choice(Group group) const;
    void setChoice(Group group, Choice choice);
    QButtonGroup* group(Group group) const { return groups_[group]; }

    static Choice fromPref(QChar c);
    static QChar toPref(Choice choice);

  protected:
    void done(int result) override;

  private:
    void writeBack();

    data::Cursor& recipes_;
    std::int64_t id_ = 0;
    std::array<QButtonGroup*, 3> groups_{};
    bool written_ = false;
};

}  // namespace almanor::ingredients
