#include "reference/referencetreewindow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/screenports.h"
#include "ui/screenregister.h"
#include "ui/workplace.h"
#include "ui/interaction.h"
#include "ui/texts.h"
#include "data/workspace.h"
#include "ingredients/ingredienteditorwindow.h"
#include "tree/finddialog.h"
#include "tree/treewindow.h"
#include "reference/referencedescriptionwindow.h"
#include "reference/mwimport.h"
#include "reference/referencerenamedialog.h"
#include "reference/texts.h"

namespace almanor::reference {

using ingredients::IngredientTreeRules;
using ingredients::TreeNode;

// ------------------------------------------------------------------ the control

ReferenceTreeView::ReferenceTreeView(IngredientTreeRules& logic, QWidget* parent)
    : IngredientTreeView(ReferenceTreeRules::kTreeId, logic, parent) {
    setObjectName(QStringLiteral("MWTree"));
    allowdrop = false;
}

void ReferenceTreeView::changename(TreeNode* /*node*/) {}

void ReferenceTreeView::handledrop(const ingredients::TreeDragPayload& /*source*/) {}

bool ReferenceTreeView::candrag(const TreeNode& node) const {
    return ReferenceTreeRules::isFood(node);
}

// ------------------------------------------------------------------ the window

ReferenceTreeWindow::ReferenceTreeWindow(const app::ScreenContext& context) : BaseForm(context) {
    setObjectName(QStringLiteral("mwdatatree"));
    setWindowTitle(CS_MWCAPTION);
    formType = kFormType;
    helpContextId = kHelpTopic;
    using app::Buffering;
    // Read-only: whatever a screen might write stays pending and is never
    // stored.
    dataEnvironment = {
        {QString::fromStdString(IngredientTreeRules::kGroups), QStringLiteral("foodgroups"),
         QStringLiteral("name"), Buffering::OptimisticTable},
        {QString::fromStdString(IngredientTreeRules::kIngredients), QStringLiteral("nutridat"),
         QStringLiteral("name"), Buffering::OptimisticTable},
    };
    setMinimumSize(300, 300);
}

ReferenceTreeWindow::~ReferenceTreeWindow() {
    release();
    delete tree_;
    tree_ = nullptr;
}

bool ReferenceTreeWindow::setupmw(QString& folder) {
    app::Workplace* place = context().workplace;
    return place != nullptr && place->locateReferenceFolder(folder);
}

void ReferenceTreeWindow::removemwdirkey(const QString& /*folder*/) {
    if (app::Workplace* place = context().workplace) {
        place->forgetReferenceFolder();
    }
}

bool ReferenceTreeWindow::load() {
    QString folder;
    if (!setupmw(folder)) {
        removemwdirkey(folder);
        return false;
    }
    // The reference database opens by its own path; the data directory of
    // the application is never changed for it.
    dataFolder = folder;
    if (!BaseForm::load()) {
        removemwdirkey(folder);
        return false;
    }
    return true;
}

void ReferenceTreeWindow::databaseOpenFailed(const app::DataError& error) {
    QString text = app::CS_FORMNOACCESS + QStringLiteral(" (%1)").arg(error.number);
    if (!error.text.trimmed().isEmpty()) {
        text += QLatin1Char('\n') + error.text.trimmed();
    }
    context().ui().ask(
        {app::MessageIcon::Information, app::MessageButtons::Ok, app::CS_FILEOPENFAILURE, text});
}

bool ReferenceTreeWindow::init() {
    data::Workspace* workspace = dataWorkspace();
    if (workspace == nullptr) {
        return false;
    }
    logic_ = std::make_unique<ReferenceTreeRules>(*workspace, nodes_, context().interaction);
    tree_ = new ReferenceTreeView(logic_->tree(), this);
    logic_->load();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_, 1);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    find_ = ingredients::makeTreeButton(this, QStringLiteral("cmdfind"), QStringLiteral("Find..."),
                                        CS_TIPMWFIND, kFindHelpTopic);
    detail_button_ =
        ingredients::makeTreeButton(this, QStringLiteral("cmddetail"), QStringLiteral("Detail"),
                                    CS_TIPMWDETAIL, kDetailHelpTopic);
    desc_button_ =
        ingredients::makeTreeButton(this, QStringLiteral("cmddesc"), QStringLiteral("Desc, etc."),
                                    CS_TIPMWDESC, kDescHelpTopic);
    close_ = ingredients::makeTreeButton(this, QStringLiteral("cmdclose"), QStringLiteral("Close"),
                                         CS_TIPMWCLOSE, kCloseHelpTopic);
    for (QPushButton* button : {find_, detail_button_, desc_button_, close_}) {
        row->addWidget(button);
    }
    connect(find_, &QPushButton::clicked, this, &ReferenceTreeWindow::findClicked);
    connect(detail_button_, &QPushButton::clicked, this, &ReferenceTreeWindow::detailClicked);
    connect(desc_button_, &QPushButton::clicked, this, &ReferenceTreeWindow::descClicked);
    connect(close_, &QPushButton::clicked, this, &ReferenceTreeWindow::closeClicked);
    connect(tree_, &ingredients::TreeView::nodeClicked, this, &ReferenceTreeWindow::nodeClicked);
    connect(tree_, &ingredients::TreeView::nodeDoubleClicked, this, [this] { detailClicked(); });
    connect(tree_, &ingredients::TreeView::selectedNodeChanged, this,
            &ReferenceTreeWindow::refreshButtons);
    refreshButtons();
    return true;
}

void ReferenceTreeWindow::unload() {
    // The screens that work in this workspace go before it.
    if (detail_ != nullptr) {
        ingredients::IngredientEditorWindow* detail = detail_;
        detail_ = nullptr;
        detail->closeWithoutQuestion();
        detail->release();
    }
    if (desc_ != nullptr) {
        ReferenceDescriptionWindow* desc = desc_;
        desc_ = nullptr;
        if (QWidget* window = desc->frame(); window != nullptr && window != desc) {
            window->close();
        }
        desc->release();
    }
    BaseForm::unload();
}

void ReferenceTreeWindow::refreshButtons() {
    const bool food = logic_ != nullptr && logic_->foodSelected();
    detail_button_->setEnabled(food);
    desc_button_->setEnabled(food);
    find_->setEnabled(true);
    close_->setEnabled(true);
}

void ReferenceTreeWindow::showFrame(app::BaseForm* screen) {
    QWidget* window = screen->frame();
    if (window == nullptr) {
        window = screen;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void ReferenceTreeWindow::nodeClicked(const QString& key) {
    const TreeNode* node = nodes_.node(key);
    if (node != nullptr && node->isIngredient() && ReferenceTreeRules::isFood(*node)) {
        const std::int64_t id = IngredientTreeRules::keyId(key);
        const QString name = node->text.trimmed();
        if (desc_ != nullptr) {
            desc_->start(id, name);
        }
        if (detail_ != nullptr && logic_->tree().findIngredient(id)) {
            detail_->loadrecord(key, name);
        }
    }
    refreshButtons();
}

void ReferenceTreeWindow::descClicked() {
    if (!logic_->foodSelected()) {
        return;
    }
    const std::int64_t id = logic_->selectedFood();
    const QString name = logic_->selectedName();
    if (desc_ == nullptr) {
        app::ScreenRegister* application = context().screens;
        if (application == nullptr) {
            return;
        }
        auto* desc = new ReferenceDescriptionWindow(context(), this);
        if (!application->showForm(desc)) {
            return;
        }
        desc_ = desc;
    } else {
        showFrame(desc_);
    }
    desc_->start(id, name);
}

void ReferenceTreeWindow::detailClicked() {
    if (!logic_->foodSelected()) {
        return;
    }
    const QString key = nodes_.selected()->key;
    const QString name = logic_->selectedName();
    if (!logic_->tree().findIngredient(IngredientTreeRules::keyId(key))) {
        context().ui().information(CS_MWCAPTION, CS_MWMISSINGFOOD);
        return;
    }
    if (detail_ == nullptr) {
        app::ScreenRegister* application = context().screens;
        if (application == nullptr) {
            return;
        }
        auto* editor = new ingredients::IngredientEditorWindow(context(), this,
                                                  ingredients::EditorMode::Reference, &nodes_);
        if (!application->showForm(editor)) {
            return;
        }
        detail_ = editor;
        editor->start(key, name);
    } else {
        detail_->loadrecord(key, name);
        showFrame(detail_);
    }
}

void ReferenceTreeWindow::findClicked() {
    const std::int64_t id =
        ingredients::FindDialog::findItem(dataWorkspace()->database(), QStringLiteral("IM"), this);
    if (id != 0) {
        jumptoitem(id);
    }
    refreshButtons();
}

void ReferenceTreeWindow::jumptoitem(std::int64_t foodId) {
    if (logic_->tree().jumptoitem(foodId)) {
        const QString key = IngredientTreeRules::ingredientKey(foodId);
        tree_->scrollTo(tree_->treeModel()->indexOf(key));
        nodeClicked(key);
    }
    refreshButtons();
}

void ReferenceTreeWindow::closeClicked() {
    if (QWidget* window = frame(); window != nullptr && window != this) {
        window->close();
    }
}

bool ReferenceTreeWindow::importDrop(ingredients::IngredientTreeWindow& target, const QString& sourceTreeId,
                            const QString& key) {
    IngredientTreeRules* user = target.logic();
    if (user == nullptr || logic_ == nullptr) {
        return false;
    }
    auto ask = [&target](const QString& name, int maxLength, bool preserve) {
        const ReferenceRenameDialog::Answer answer = ReferenceRenameDialog::Ask(name, maxLength, preserve, &target);
        return ImportAnswer{answer.preserve, answer.name};
    };
    ReferenceImport import(*user, *logic_, ask, target.context().interaction, target.notifier());
    const bool taken = import.handlemwdrop(sourceTreeId, key);
    if (!import.added().isEmpty() && target.tree() != nullptr) {
        target.tree()->scrollTo(target.tree()->treeModel()->indexOf(import.added()));
    }
    return taken;
}

void registerScreens(app::ScreenRegister& screens) {
    screens.registerScreen(
        app::screens::kReferenceTree,
        [](const app::ScreenContext& context) -> app::BaseForm* {
            return new ReferenceTreeWindow(context);
        },
        CS_MWCAPTION);
}

}  // namespace almanor::reference
