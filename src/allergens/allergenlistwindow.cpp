/*
 * Shows the allergens in a list and passes each user action to AllergenListRules, which holds the
 * data. The handlers read the allergen's id from the current list item, call the rules, and
 * rebuild the list after an add or delete. refreshButtons() then derives the enabled states and
 * the US name box from the current item. Edits stay pending until the window closes: mayClose()
 * asks whether to save them, while Cancel discards them first and closes without that question.
 */
#include "allergens/allergenlistwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "allergens/screen_parts.h"
#include "allergens/texts.h"
#include "ui/interaction.h"
#include "ui/screenports.h"
#include "ui/screenregister.h"
#include "ui/workplace.h"

namespace almanor::allergens {

AllergenListWindow::AllergenListWindow(const app::ScreenContext& context) : BaseForm(context) {
    setObjectName(QStringLiteral("allergenslist"));
    setWindowTitle(texts::allergensList());
    helpContextId = kHelpTopic;
    tag = app::screens::kAllergensList;
    formType = app::screens::kAllergensList;
    using app::Buffering;
    // The first entry of each table is the constant AllergenListRules passes to cursor(), so the
    // two must stay in step. Table buffering keeps changes to many rows pending at once.
    dataEnvironment = {
        {QString::fromStdString(AllergenListRules::kAllergens), QStringLiteral("allergens"),
         QStringLiteral("name"), Buffering::OptimisticTable},
        {QString::fromStdString(AllergenListRules::kAssignments), QStringLiteral("alookup"),
         QString(), Buffering::OptimisticTable},
    };
}

// Without a workspace this fails before rules_ exists, which is why mayClose() tests rules_ for
// null.
bool AllergenListWindow::init() {
    data::Workspace* workspace = dataWorkspace();
    if (workspace == nullptr) {
        return false;
    }
    rules_ = std::make_unique<AllergenListRules>(*workspace, notifier());

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("List1"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("Text1"));
    name_->setMaxLength(40);
    usName_ = new QLineEdit(this);
    usName_->setObjectName(QStringLiteral("txtusname"));
    usName_->setMaxLength(40);
    add_ = makeButton(this, tr("Add"), QStringLiteral("cmdAdd"));
    delete_ = makeButton(this, tr("Delete"), QStringLiteral("cmdDelete"));
    ok_ = makeButton(this, tr("OK"), QStringLiteral("cmdOK"));
    cancel_ = makeButton(this, tr("Cancel"), QStringLiteral("cmdCancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    auto* usEntry = new QHBoxLayout;
    auto* usLabel = new QLabel(tr("US name:"), this);
    usLabel->setObjectName(QStringLiteral("lblusname"));
    usLabel->setBuddy(usName_);
    usEntry->addWidget(usLabel);
    usEntry->addWidget(usName_, 1);
    layout->addLayout(usEntry);
    auto* entry = new QHBoxLayout;
    entry->addWidget(name_, 1);
    entry->addWidget(add_);
    layout->addLayout(entry);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(delete_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    setMinimumSize(320, 380);

    connect(name_, &QLineEdit::textChanged, this, &AllergenListWindow::refreshButtons);
    connect(list_, &QListWidget::currentRowChanged, this, &AllergenListWindow::refreshButtons);
    // textEdited is not sent by setText(), so refreshButtons() can fill the box without the name
    // being written back to the table.
    connect(usName_, &QLineEdit::textEdited, this, &AllergenListWindow::usNameEdited);
    connect(add_, &QPushButton::clicked, this, &AllergenListWindow::addClicked);
    connect(delete_, &QPushButton::clicked, this, &AllergenListWindow::deleteClicked);
    connect(ok_, &QPushButton::clicked, this, &AllergenListWindow::okClicked);
    connect(cancel_, &QPushButton::clicked, this, &AllergenListWindow::cancelClicked);
    // Comes last because it ends in refreshButtons(), which uses the boxes and buttons made above.
    fillList();
    return true;
}

// The items show trimmed names and carry the allergen's id as user data. If no row has the id
// `select`, no item is current, and Delete and the US name box end up disabled.
void AllergenListWindow::fillList(std::int64_t select) {
    // Holds back currentRowChanged during the rebuild, so refreshButtons() runs once at the end
    // and not on a half-filled list.
    const QSignalBlocker blocker(list_);
    list_->clear();
    for (const AllergenListRules::Row& row : rules_->rows()) {
        auto* item = new QListWidgetItem(row.name.trimmed(), list_);
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(row.id));
        if (row.id == select) {
            list_->setCurrentItem(item);
        }
    }
    refreshButtons();
}

// Runs on each change of the new name or of the current item, and after every refill. It asks the
// rules afresh each time and keeps no state of its own.
void AllergenListWindow::refreshButtons() {
    add_->setEnabled(rules_->canAdd(name_->text()));
    const QListWidgetItem* item = list_->currentItem();
    delete_->setEnabled(item != nullptr &&
                        rules_->canDelete(item->data(Qt::UserRole).toLongLong()));
    // The US name box shows the current allergen's.
    QString usName;
    if (item != nullptr) {
        const std::int64_t id = item->data(Qt::UserRole).toLongLong();
        for (const AllergenListRules::Row& row : rules_->rows()) {
            if (row.id == id) {
                usName = row.usName;
            }
        }
    }
    usName_->setEnabled(item != nullptr);
    // setText() moves the cursor and clears the undo history, so a box that already shows the
    // right name is left alone. Since names are stored trimmed, a typed "Eggs " becomes "Eggs"
    // here at the next refresh.
    if (usName_->text() != usName) {
        usName_->setText(usName);
    }
}

// Runs at each keystroke, so the pending row follows the box and there is no separate step to
// accept the name.
void AllergenListWindow::usNameEdited(const QString& text) {
    const QListWidgetItem* item = list_->currentItem();
    if (item == nullptr) {
        return;
    }
    if (auto status = rules_->setUsName(item->data(Qt::UserRole).toLongLong(), text); !status) {
        reportUnexpected(status.error(),
                         QStringLiteral("allergenslist.txtusname.InteractiveChange"));
    }
}

void AllergenListWindow::addClicked() {
    // Blanks alone have to be caught here, because canAdd() refuses only a wholly empty text.
    if (name_->text().trimmed().isEmpty()) {
        context().ui().beep();
        context().ui().warning(texts::allergensList(), texts::enterName());
        return;
    }
    // What remains to be refused is a name already in the list; that ends without a message.
    if (!rules_->canAdd(name_->text())) {
        return;
    }
    if (auto status = rules_->addAllergen(name_->text()); !status) {
        reportUnexpected(status.error(), QStringLiteral("allergenslist.cmdAdd.Click"));
        return;
    }
    // Cleared only after success, so a failed add leaves the typed name in the box.
    name_->clear();
    fillList();
}

void AllergenListWindow::deleteClicked() {
    const QListWidgetItem* item = list_->currentItem();
    if (item == nullptr) {
        return;
    }
    if (auto status = rules_->deleteAllergen(item->data(Qt::UserRole).toLongLong()); !status) {
        reportUnexpected(status.error(), QStringLiteral("allergenslist.cmdDelete.Click"));
        return;
    }
    fillList();
}

// Does not save by itself: pending changes are dealt with by the question in mayClose().
void AllergenListWindow::okClicked() {
    closeFrame(*this);
}

void AllergenListWindow::cancelClicked() {
    // Asks only when something would be lost. Any answer but Yes leaves the window open with its
    // changes intact.
    if (rules_->hasPendingChanges() &&
        !context().ui().questionYesNo(texts::cancelChanges(), texts::cancelAllergenChanges())) {
        return;
    }
    rules_->discard();
    // Lets a mayClose() call made during closeFrame() pass without asking about saving.
    discarding_ = true;
    closeFrame(*this);
    discarding_ = false;
}

bool AllergenListWindow::mayClose() {
    if (discarding_ || rules_ == nullptr || !rules_->hasPendingChanges()) {
        return true;
    }
    // After a fatal error no question is shown, and this preset No discards the changes instead of
    // trying to save them.
    app::Answer answer = app::Answer::No;
    if (context().workplace == nullptr || !context().workplace->hadFatalError()) {
        answer =
            context().ui().questionYesNoCancel(texts::saveChanges(), texts::saveAllergenChanges());
    }
    switch (answer) {
        case app::Answer::Yes:
            if (auto status = rules_->save(); !status) {
                context().ui().beep();
                context().ui().warning(texts::allergensList(), saveFailedText(status.error()));
                // A failed save keeps the window open, so the user can try again or give up the
                // changes.
                return false;
            }
            return true;
        case app::Answer::No:
            rules_->discard();
            return true;
        // Cancel keeps both the window and the pending changes.
        default:
            return false;
    }
}

}  // namespace almanor::allergens
