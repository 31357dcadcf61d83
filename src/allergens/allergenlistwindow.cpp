#include "allergens/allergenlistwindow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "allergens/screenhelp.h"
#include "allergens/texts.h"
#include "ui/screenports.h"
#include "ui/screenregister.h"
#include "ui/workplace.h"
#include "ui/interaction.h"

namespace almanor::allergens {

AllergenListWindow::AllergenListWindow(const app::ScreenContext& context) : BaseForm(context) {
    setObjectName(QStringLiteral("allergenslist"));
    setWindowTitle(CS_ALLERGENSLIST);
    tag = app::screens::kAllergensList;
    formType = app::screens::kAllergensList;
    using app::Buffering;
    dataEnvironment = {
        {QString::fromStdString(AllergenListRules::kAllergens), QStringLiteral("allergens"),
         QStringLiteral("name"), Buffering::OptimisticTable},
        {QString::fromStdString(AllergenListRules::kLinks), QStringLiteral("alookup"), QString(),
         Buffering::OptimisticTable},
    };
}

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
    add_ = new QPushButton(QStringLiteral("Add"), this);
    add_->setObjectName(QStringLiteral("cmdAdd"));
    delete_ = new QPushButton(QStringLiteral("Delete"), this);
    delete_->setObjectName(QStringLiteral("cmdDelete"));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("cmdOK"));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* button : {add_, delete_, ok_, cancel_}) {
        button->setAutoDefault(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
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
    connect(add_, &QPushButton::clicked, this, &AllergenListWindow::addClicked);
    connect(delete_, &QPushButton::clicked, this, &AllergenListWindow::deleteClicked);
    connect(ok_, &QPushButton::clicked, this, &AllergenListWindow::okClicked);
    connect(cancel_, &QPushButton::clicked, this, &AllergenListWindow::cancelClicked);
    requery();
    return true;
}

void AllergenListWindow::requery(std::int64_t select) {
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

void AllergenListWindow::refreshButtons() {
    add_->setEnabled(rules_->canAdd(name_->text()));
    const QListWidgetItem* item = list_->currentItem();
    delete_->setEnabled(item != nullptr &&
                        rules_->canDelete(item->data(Qt::UserRole).toLongLong()));
}

void AllergenListWindow::addClicked() {
    if (!rules_->canAdd(name_->text())) {
        return;
    }
    if (auto status = rules_->add(name_->text()); !status) {
        unexpected(status.error(), QStringLiteral("allergenslist.cmdAdd.Click"));
        return;
    }
    name_->clear();
    requery();
}

void AllergenListWindow::deleteClicked() {
    const QListWidgetItem* item = list_->currentItem();
    if (item == nullptr) {
        return;
    }
    if (auto status = rules_->remove(item->data(Qt::UserRole).toLongLong()); !status) {
        unexpected(status.error(), QStringLiteral("allergenslist.cmdDelete.Click"));
        return;
    }
    requery();
}

void AllergenListWindow::closeFrame() {
    if (QWidget* window = frame()) {
        window->close();
    }
}

void AllergenListWindow::okClicked() {
    closeFrame();
}

void AllergenListWindow::cancelClicked() {
    if (rules_->hasPendingChanges() &&
        !context().ui().questionYesNo(CS_CANCELCHANGES, CS_CANCELALLERGENCHANGES)) {
        return;
    }
    rules_->discard();
    discarding_ = true;
    closeFrame();
    discarding_ = false;
}

bool AllergenListWindow::mayClose() {
    if (discarding_ || rules_ == nullptr || !rules_->hasPendingChanges()) {
        return true;
    }
    app::Answer answer = app::Answer::No;
    if (context().workplace == nullptr || !context().workplace->hadFatalError()) {
        answer = context().ui().questionYesNoCancel(CS_SAVECHANGES, CS_SAVEALLERGENCHANGES);
    }
    switch (answer) {
        case app::Answer::Yes:
            if (auto status = rules_->save(); !status) {
                context().ui().beep();
                context().ui().warning(CS_ALLERGENSLIST,
                                       CS_SAVEFAILED + QStringLiteral("\n\n") +
                                           QString::fromStdString(status.error().describe()));
                return false;
            }
            return true;
        case app::Answer::No:
            rules_->discard();
            return true;
        default:
            return false;
    }
}

}  // namespace almanor::allergens
