/*
 * Adds headings and ingredients to a tree one after another while the dialog stays open. The
 * generic form fixes the target group when it is built, derives the name and the parent id from
 * the chosen option, checks the name and leaves the storing to addHeading() and addItem(). The
 * ingredient variant writes the cursor row first and then adds the tree node, because the node's
 * key is made from the row's id. An empty key, or the id 0, stands for the top level. However the
 * dialog ends, the last added node becomes the selected one.
 */
#include "ingredients/additemdialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ingredients/edittexts.h"
#include "ingredients/ingredienttreerules.h"
#include "ingredients/texts.h"
#include "tree/treemodel.h"
#include "tree/treenodes.h"
#include "tree/treeview.h"
#include "ui/datagateway.h"
#include "ui/errorreport.h"
#include "ui/interaction.h"

namespace almanor::ingredients {

namespace {

// A key is one leading character followed by the id, so "x12" gives 12. An empty key gives 0, the
// top level.
std::int64_t idOf(const QString& key) {
    return key.isEmpty() ? 0 : key.mid(1).toLongLong();
}

}  // namespace

// ------------------------------------------------------------------ the generic form

AddItemDialog::AddItemDialog(TreeNodes& nodes, TreeView* view, QWidget* parent)
    : QDialog(parent), nodes_(nodes), view_(view) {
    setObjectName(QStringLiteral("treeadd"));
    // An ingredient selected: the selection moves to its group.
    const TreeNode* selected = nodes_.selected();
    if (selected != nullptr && !selected->isHeading()) {
        // An ingredient directly under the root has no group to move to, so the selection is
        // cleared and the dialog opens for the top level.
        selected = selected->parent == nodes_.root() ? nullptr : selected->parent;
        nodes_.setSelected(selected != nullptr ? selected->key : QString());
    }
    // Fixed for the life of the dialog: later additions go to this group even if the tree's
    // selection moves.
    groupKey_ = selected != nullptr ? selected->key : QString();
    setWindowTitle(selected != nullptr ? texts::addTo() + QStringLiteral(":") + selected->text
                                       : texts::addDialogTitle());

    auto* layout = new QVBoxLayout(this);
    auto* options = new QGroupBox(this);
    options->setObjectName(QStringLiteral("optiongroup"));
    auto* optionLayout = new QVBoxLayout(options);
    heading_ = new QRadioButton(tr("Heading (this level)"), options);
    heading_->setObjectName(QStringLiteral("optheading"));
    subHeading_ = new QRadioButton(tr("Sub-Heading"), options);
    subHeading_->setObjectName(QStringLiteral("optsubheading"));
    item_ = new QRadioButton(tr("Ingredient"), options);
    item_->setObjectName(QStringLiteral("optingredient"));
    for (QRadioButton* button : {heading_, subHeading_, item_}) {
        optionLayout->addWidget(button);
    }
    layout->addWidget(options);

    auto* nameRow = new QHBoxLayout;
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("txtname"));
    name_->setMinimumWidth(name_->fontMetrics().averageCharWidth() * 44);
    allergen_ = new QCheckBox(tr("Is Allergen"), this);
    allergen_->setObjectName(QStringLiteral("chkallergen"));
    nameRow->addWidget(name_, 1);
    nameRow->addWidget(allergen_);
    layout->addLayout(nameRow);

    auto* buttons = new QHBoxLayout;
    add_ = new QPushButton(tr("Add"), this);
    add_->setObjectName(QStringLiteral("cmdadd"));
    add_->setDefault(true);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cmdcancel"));
    close_ = new QPushButton(tr("Close"), this);
    close_->setObjectName(QStringLiteral("cmdclose"));
    buttons->addStretch();
    for (QPushButton* button : {add_, cancel_, close_}) {
        // Push buttons in a QDialog are auto-default unless told otherwise. Turning that off for
        // Cancel and Close keeps the Enter key on Add even when one of them has the focus.
        button->setAutoDefault(button == add_);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // Nothing selected: only a heading at the top level. A group: all
    // three, the first chosen.
    subHeading_->setEnabled(!groupKey_.isEmpty());
    item_->setEnabled(!groupKey_.isEmpty());
    // Checked before the toggled signals are connected, so no handler runs here; the
    // optionChanged() call at the end brings the allergen box into line instead.
    heading_->setChecked(true);
    add_->setEnabled(false);
    connect(name_, &QLineEdit::textChanged, this,
            [this](const QString& text) { add_->setEnabled(!text.isEmpty()); });
    for (QRadioButton* button : {heading_, subHeading_, item_}) {
        // A switch fires toggled on the button turned off as well; acting on the one turned on
        // handles each switch once.
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on) {
                optionChanged();
            }
        });
    }
    connect(add_, &QPushButton::clicked, this, [this] { add(); });
    // Cancel takes nothing back. Items already added stay, and both ways of closing pass through
    // done().
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    optionChanged();
}

AddItemDialog::Option AddItemDialog::option() const {
    if (item_->isChecked()) {
        return Option::Item;
    }
    return subHeading_->isChecked() ? Option::SubHeading : Option::Heading;
}

// Checking one button unchecks its siblings and fires toggled, so optionChanged() runs as it does
// for a click.
void AddItemDialog::setOption(Option option) {
    optionButton(option)->setChecked(true);
}

QRadioButton* AddItemDialog::optionButton(Option option) const {
    switch (option) {
        case Option::Heading:
            return heading_;
        case Option::SubHeading:
            return subHeading_;
        case Option::Item:
            return item_;
    }
    return heading_;
}

// The allergen mark belongs to ingredients alone. Changing to a heading hides and clears the tick
// and strips the carets, so "^Milk^" becomes "Milk"; going back to the ingredient option does not
// restore them.
void AddItemDialog::optionChanged() {
    const bool item = option() == Option::Item;
    allergen_->setVisible(item);
    if (!item) {
        allergen_->setChecked(false);
        QString text = name_->text();
        if (text.contains(QLatin1Char('^'))) {
            name_->setText(text.remove(QLatin1Char('^')));
        }
    }
}

// A ticked allergen is stored between carets. Those typed by the user are removed first, so
// "Milk", "^Milk" and "^Milk^" all give "^Milk^". Without the tick the name is only trimmed.
QString AddItemDialog::typedName() const {
    QString name = name_->text().trimmed();
    if (option() == Option::Item && allergen_->isChecked()) {
        name =
            QLatin1Char('^') + QString(name).remove(QLatin1Char('^')).trimmed() + QLatin1Char('^');
    }
    return name;
}

// With group 12 chosen inside group 5, a sub-heading or an ingredient gets parent 12, while a
// heading on the same level gets 5. If group 12 stands at the top level, or its node is no longer
// in the tree, the heading gets 0.
std::int64_t AddItemDialog::parentFor(Option option) const {
    if (groupKey_.isEmpty()) {
        return 0;
    }
    if (option != Option::Heading) {
        return idOf(groupKey_);
    }
    const TreeNode* group = nodes_.node(groupKey_);
    if (group == nullptr || group->parent == nullptr || group->parent == nodes_.root()) {
        return 0;
    }
    return idOf(group->parent->key);
}

bool AddItemDialog::add() {
    const QString name = typedName();
    // The Add button is enabled by any text, so a name of blanks alone gets this far and is
    // trimmed to nothing. With the allergen ticked, such a name arrives as "^^".
    if (name.isEmpty() || name == QStringLiteral("^^")) {
        app::ui().beep();
        app::ui().warning(windowTitle(), texts::nameEmpty());
        return false;
    }
    const Option chosen = option();
    const int width = nameWidth(chosen);
    // Counts code points and not UTF-16 units, so a character stored as a surrogate pair counts
    // once. The two carets of an allergen count towards the width.
    if (static_cast<int>(name.toUcs4().size()) > width) {
        app::ui().beep();
        app::ui().warning(name, texts::nameTooLong().arg(width));
        return false;
    }
    const std::int64_t parent = parentFor(chosen);
    const QString key = chosen == Option::Item ? addItem(name, parent) : addHeading(name, parent);
    // An empty key means that nothing was added; the typed name stays in the field so that the
    // user can correct it.
    if (key.isEmpty()) {
        return false;
    }
    lastAdded_ = key;
    if (view_ != nullptr) {
        view_->scrollTo(view_->treeModel()->indexOf(key));
    }
    // The option and the allergen tick are left as they are, ready for another item of the same
    // kind.
    name_->clear();
    add_->setEnabled(false);
    name_->setFocus();
    return true;
}

// Accepting and rejecting both end here. The node is looked up again before it is selected, as it
// may have left the tree since it was added.
void AddItemDialog::done(int result) {
    if (!lastAdded_.isEmpty() && nodes_.contains(lastAdded_)) {
        nodes_.setSelected(lastAdded_);
        if (view_ != nullptr) {
            view_->scrollTo(view_->treeModel()->indexOf(lastAdded_));
        }
    }
    QDialog::done(result);
}

// ------------------------------------------------------------------ the ingredient variant

AddIngredientDialog::AddIngredientDialog(IngredientTreeRules& tree, TreeView* view,
                                         app::WorkspaceNotifier* notifier, QWidget* parent)
    : AddItemDialog(tree.nodes(), view, parent), tree_(tree), notifier_(notifier) {
    // Replaces the name that the base constructor has just set.
    setObjectName(QStringLiteral("nutriadd"));
}

// Returns the key of the last item added, also after Cancel, and an empty string when none was.
QString AddIngredientDialog::run(IngredientTreeRules& tree, TreeView* view,
                                 app::WorkspaceNotifier* notifier, QWidget* parent) {
    AddIngredientDialog dialog(tree, view, notifier, parent);
    app::ui().execDialog(dialog);
    return dialog.lastAdded();
}

// Headings and sub-headings are both groups and share one width.
int AddIngredientDialog::nameWidth(Option option) const {
    return option == Option::Item ? IngredientTreeRules::kIngredientNameWidth
                                  : IngredientTreeRules::kGroupNameWidth;
}

// Leaves the cursor on the row it filled: addHeading() and addItem() read the id from there, so
// nothing in here may move it afterwards. Each failure is reported before false is returned.
bool AddIngredientDialog::newRow(data::Cursor& cursor, const QString& name, std::int64_t parentId,
                                 int image) {
    auto recycled = cursor.recycle();
    if (!recycled) {
        app::fatalError(static_cast<int>(recycled.error().code) + 1,
                        QString::fromStdString(recycled.error().describe()), 0,
                        QStringLiteral("treeaddnutri.newRow"));
        return false;
    }
    for (const auto& [field, value] : std::initializer_list<std::pair<const char*, data::Value>>{
             {"name", data::Value(name.toStdString())},
             {"parentid", data::Value(static_cast<double>(parentId))},
             {"image", data::Value(static_cast<double>(image))}}) {
        if (auto status = cursor.replace(field, value); !status) {
            app::fatalError(static_cast<int>(status.error().code) + 1,
                            QString::fromStdString(status.error().describe()), 0,
                            QStringLiteral("treeaddnutri.newRow"));
            return false;
        }
    }
    // Announced after all three fields are set, so that a listener reading the row does not find
    // it half filled.
    if (notifier_ != nullptr) {
        notifier_->announceRowChanged(QString::fromStdString(cursor.alias()), cursor.recno());
    }
    return true;
}

QString AddIngredientDialog::addHeading(const QString& name, std::int64_t parentId) {
    // Tested before newRow(), so that a refused place or name leaves no row behind.
    if (!tree_.isValidBranchLocation(name, parentId)) {
        return {};
    }
    data::Cursor& groups = tree_.groups();
    if (!newRow(groups, name, parentId, kImageUserGroup)) {
        return {};
    }
    const std::int64_t id = groups.integer("id");
    const QString key = IngredientTreeRules::groupKey(id);
    // Parent 0 has to become the empty key here, since groupKey(0) would name a group instead of
    // the top level.
    nodes_.add(parentId == 0 ? QString() : IngredientTreeRules::groupKey(parentId),
               {key, name, kImageUserGroup, true, false});
    return key;
}

QString AddIngredientDialog::addItem(const QString& name, std::int64_t parentId) {
    if (!tree_.isValidItemLocation(name, parentId)) {
        return {};
    }
    const QString parentKey = IngredientTreeRules::groupKey(parentId);
    // The group's ingredients are loaded before the new one joins them.
    tree_.expand(parentKey);
    data::Cursor& ingredients = tree_.ingredients();
    if (!newRow(ingredients, name, parentId, kImageUserIngredient)) {
        return {};
    }
    const std::int64_t id = ingredients.integer("id");
    const QString key = IngredientTreeRules::ingredientKey(id);
    // The node shows the name as the cursor gives it back, trimmed, and not the text that was
    // typed.
    const QString text = QString::fromStdString(ingredients.text("name")).trimmed();
    // newRow() has already announced the row, so the key is looked for first; the node is added
    // only if nothing has put it into the tree by now.
    if (!nodes_.contains(key)) {
        nodes_.add(parentKey, {key, text, kImageUserIngredient, false, false});
    }
    return key;
}

}  // namespace almanor::ingredients
