/*
 * Asks for a name and a kind (heading, sub-heading or recipe) and passes both to the adder
 * function given by the caller. The dialog stays open after each addition, so several entries can
 * be added in a row. The adder answers with a key; an empty one means that nothing was added. The
 * Add button's enabled state follows the name field and also decides whether the Enter key adds.
 */
#include "recipes/addrecipedialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "recipes/texts.h"

namespace almanor::recipes {

AddRecipeDialog::AddRecipeDialog(const QString& selectedText, Adder adder, QWidget* parent)
    : QDialog(parent), adder_(std::move(adder)) {
    setObjectName(QStringLiteral("treeaddrecipe"));
    setWindowTitle(texts::addRecipeCaption(selectedText));
    auto* layout = new QVBoxLayout(this);
    auto* options = new QGroupBox(this);
    auto* optionLayout = new QVBoxLayout(options);
    // The three buttons share the parent options, which makes Qt keep just one of them checked.
    heading_ = new QRadioButton(tr("Heading (this level)"), options);
    heading_->setObjectName(QStringLiteral("optheading"));
    subHeading_ = new QRadioButton(tr("Sub-Heading"), options);
    subHeading_->setObjectName(QStringLiteral("optsubheading"));
    recipe_ = new QRadioButton(tr("Recipe"), options);
    recipe_->setObjectName(QStringLiteral("optrecipe"));
    for (QRadioButton* option : {heading_, subHeading_, recipe_}) {
        optionLayout->addWidget(option);
    }
    heading_->setChecked(true);
    // Without a selected text only a heading can be added, and it is the one checked above, so the
    // choice is valid from the start.
    subHeading_->setEnabled(!selectedText.isEmpty());
    recipe_->setEnabled(!selectedText.isEmpty());
    layout->addWidget(options);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("Name"), this));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("txtname"));
    // A recipe fills the width; a heading's leading blank leaves one less,
    // which the tree's rules tell when it is too long.
    name_->setMaxLength(RecipeTreeRules::kNameWidth);
    nameRow->addWidget(name_, 1);
    layout->addLayout(nameRow);

    auto* buttons = new QHBoxLayout;
    add_ = new QPushButton(tr("Add"), this);
    add_->setObjectName(QStringLiteral("cmdadd"));
    add_->setEnabled(false);
    cancel_ = new QPushButton(texts::cancelCaption(), this);
    cancel_->setObjectName(QStringLiteral("cmdcancel"));
    close_ = new QPushButton(texts::closeCaption(), this);
    close_->setObjectName(QStringLiteral("cmdclose"));
    for (QPushButton* button : {add_, cancel_, close_}) {
        // In a dialog, Enter would otherwise press an auto-default button; here it goes through
        // returnPressed alone.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(name_, &QLineEdit::textChanged, this,
            [this](const QString& text) { add_->setEnabled(!text.isEmpty()); });
    connect(name_, &QLineEdit::returnPressed, this, [this] {
        // Enter also arrives with an empty name, when Add is disabled.
        if (add_->isEnabled()) {
            addClicked();
        }
    });
    connect(add_, &QPushButton::clicked, this, &AddRecipeDialog::addClicked);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Close and Cancel both end the dialog and differ here only in its result; neither calls the
    // adder.
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

void AddRecipeDialog::addClicked() {
    AddKind kind = AddKind::Heading;
    if (subHeading_->isChecked()) {
        kind = AddKind::SubHeading;
    } else if (recipe_->isChecked()) {
        kind = AddKind::Recipe;
    }
    const QString key = adder_ ? adder_(kind, name_->text()) : QString();
    if (key.isEmpty()) {
        // The name stays in the field, so it can be corrected and tried again.
        return;
    }
    lastAdded_ = key;
    add_->setEnabled(false);
    // The chosen kind stays checked for the next entry; only the name starts anew.
    name_->clear();
    name_->setFocus();
}

}  // namespace almanor::recipes
