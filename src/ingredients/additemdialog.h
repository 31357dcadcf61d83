// The add dialog: the generic tree-add form `treeadd` (its options, caption
// and name box) and the ingredient tree's `AddIngredientDialog`, which adds food
// groups and ingredients as pending rows of the tree's workspace.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace almanor::app {
class WorkspaceNotifier;
}
namespace almanor::data {
class Cursor;
}

namespace almanor::ingredients {

class IngredientTreeRules;
class TreeNodes;
class TreeView;

class AddItemDialog : public QDialog {
    Q_OBJECT
  public:
    enum class Option { Heading, SubHeading, Item };

    // `view` may be null (the new node is then only selected).
    AddItemDialog(TreeNodes& nodes, TreeView* view, QWidget* parent = nullptr);

    Option option() const;
    void setOption(Option option);
    // The name that "Add" takes: the typed text trimmed, in carets when
    // "Is Allergen" is ticked.
    QString typedName() const;
    // The group the new entry goes under for the option chosen (0 the top).
    std::int64_t parentFor(Option option) const;
    // Adds what the dialog shows; false when the name was refused.
    bool add();
    const QString& lastAdded() const { return lastAdded_; }

    QLineEdit* nameBox() const { return name_; }
    QCheckBox* allergenBox() const { return allergen_; }
    QRadioButton* optionButton(Option option) const;
    QPushButton* addButton() const { return add_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* closeButton() const { return close_; }

  protected:
    // The variant's rows: the new node's key, or "" when refused.
    virtual QString addHeading(const QString& name, std::int64_t parentId) = 0;
    virtual QString addItem(const QString& name, std::int64_t parentId) = 0;
    virtual int nameWidth(Option option) const = 0;
    void done(int result) override;

    TreeNodes& nodes_;
    TreeView* view_;
    QString groupKey_;  // the group the dialog works on; "" the top level

  private:
    void optionChanged();

    QString lastAdded_;
    QLineEdit* name_ = nullptr;
    QCheckBox* allergen_ = nullptr;
    QRadioButton* heading_ = nullptr;
    QRadioButton* subHeading_ = nullptr;
    QRadioButton* item_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* close_ = nullptr;
};

// The ingredient tree's add dialog (form `nutriadd`).
class AddIngredientDialog : public AddItemDialog {
    Q_OBJECT
  public:
    // `notifier`: where the new rows are announced; may be null.
    AddIngredientDialog(IngredientTreeRules& tree, TreeView* view, app::WorkspaceNotifier* notifier,
                        QWidget* parent = nullptr);

    // Opens the dialog modal (through the program's interaction); the key
    // of the last node added, or "".
    static QString run(IngredientTreeRules& tree, TreeView* view, app::WorkspaceNotifier* notifier,
                       QWidget* parent = nullptr);

  protected:
    QString addHeading(const QString& name, std::int64_t parentId) override;
    QString addItem(const QString& name, std::int64_t parentId) override;
    int nameWidth(Option option) const override;

  private:
    // Reuses a row marked deleted (under a fresh id) or appends one, and
    // writes the fields; false on a failure (reported).
    bool newRow(data::Cursor& cursor, const QString& name, std::int64_t parentId, int image);

    IngredientTreeRules& tree_;
    app::WorkspaceNotifier* notifier_;
};

}  // namespace almanor::ingredients
