// The add dialog of the recipe tree: "Heading (this level)", "Sub-Heading"
// or "Recipe", a name, and "Add" for as many additions as the user likes.
// Each "Add" hands the choice to the tree's rules; the dialog remembers the
// last node added.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

#include "recipes/recipetreerules.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace almanor::recipes {

class AddRecipeDialog : public QDialog {
    Q_OBJECT
  public:
    // Adds and returns the new node's key, or "" when refused.
    using Adder = std::function<QString(AddKind kind, const QString& name)>;

    // `selectedText` is the text of the selected heading ("" when nothing
    // is selected: only a heading at the top level can be added).
    AddRecipeDialog(const QString& selectedText, Adder adder, QWidget* parent = nullptr);

    // The key of the last node added, or "".
    const QString& lastAdded() const { return lastAdded_; }

    QLineEdit* nameBox() const { return name_; }
    QRadioButton* headingOption() const { return heading_; }
    QRadioButton* subHeadingOption() const { return subHeading_; }
    QRadioButton* recipeOption() const { return recipe_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* closeButton() const { return close_; }

  private:
    void addClicked();

    Adder adder_;
    QString lastAdded_;
    QLineEdit* name_ = nullptr;
    QRadioButton* heading_ = nullptr;
    QRadioButton* subHeading_ = nullptr;
    QRadioButton* recipe_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace almanor::recipes
