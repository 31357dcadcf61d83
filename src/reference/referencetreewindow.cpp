#include "reference/referencetreewindow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "shell/application.h"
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

using ingredients::IngredientTree;
using ingredients::TreeNode;

// ------------------------------------------------------------------ the control

mwtreeview::mwtreeview(IngredientTree& logic, QWidget* parent)
    : ndatatreeview(ReferenceTree::kTreeId, logic, parent) {
    setObjectName(QStringLiteral("MWTree"));
    allowdrop = false;
}

void mwtreeview::changename(TreeNode* /*node*/) {}

void mwtreeview::handledrop(const ingredients::TreeDragPayload& /*source*/) {}

bool mwtreeview::candrag(const TreeNode& node) const {
    return ReferenceTree::isFood(node);
}

// ------------------------------------------------------------------ the window

mwdatatree::mwdatatree(const app::ScreenContext& context) : cvbaseform(context) {
    setObjectName(QStringLiteral("mwdatatree"));
    setWindowTitle(CS_MWCAPTION);
    cFormType = kFormType;
    HelpContextID = kHelpTopic;
    using app::Buffering;
    // Read-only: whatever a screen might write stays pending and is never
    // stored.
    DataEnv = {
        {QString::fromStdString(IngredientTree::kGroups), QStringLiteral("foodgroups"),
         QStringLiteral("name"), Buffering::OptimisticTable},
        {QString::fromStdString(IngredientTree::kIngredients), QStringLiteral("nutridat"),
         QStringLiteral("name"), Buffering::OptimisticTable},
    };
    setMinimumSize(300, 300);
}

mwdatatree::~mwdatatree() {
    Release();
    delete tree_;
    tree_ = nullptr;
}

bool mwdatatree::setupmw(QString& folder) {
    app::CVNApplication* application = context().application;
    return application != nullptr && application->SetupMW(folder);
}

void mwdatatree::removemwdirkey(const QString& /*folder*/) {
    if (app::CVNApplication* application = context().application) {
        application->RemoveMWDirectory();
    }
}

bool mwdatatree::Load() {
    QString folder;
    if (!setupmw(folder)) {
        removemwdirkey(folder);
        return false;
    }
    // The reference database opens by its own path; the data directory of
    // the application is never changed for it.
    DataFolder = folder;
    if (!cvbaseform::Load()) {
        removemwdirkey(folder);
        return false;
    }
    return true;
}

void mwdatatree::DatabaseOpenFailed(const app::DataError& error) {
    QString text = app::CS_FORMNOACCESS + QStringLiteral(" (%1)").arg(error.number);
    if (!error.text.trimmed().isEmpty()) {
        text += QLatin1Char('\n') + error.text.trimmed();
    }
    context().ui().ask(
        {app::MessageIcon::Information, app::MessageButtons::Ok, app::CS_FILEOPENFAILURE, text});
}

bool mwdatatree::Init() {
    data::Workspace* workspace = dataWorkspace();
    if (workspace == nullptr) {
        return false;
    }
    logic_ = std::make_unique<ReferenceTree>(*workspace, nodes_, context().interaction);
    tree_ = new mwtreeview(logic_->tree(), this);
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
    connect(find_, &QPushButton::clicked, this, &mwdatatree::findClicked);
    connect(detail_button_, &QPushButton::clicked, this, &mwdatatree::detailClicked);
    connect(desc_button_, &QPushButton::clicked, this, &mwdatatree::descClicked);
    connect(close_, &QPushButton::clicked, this, &mwdatatree::closeClicked);
    connect(tree_, &ingredients::commontree::nodeClicked, this, &mwdatatree::nodeClicked);
    connect(tree_, &ingredients::commontree::nodeDoubleClicked, this, [this] { detailClicked(); });
    connect(tree_, &ingredients::commontree::selectedNodeChanged, this,
            &mwdatatree::RefreshButtons);
    RefreshButtons();
    return true;
}

void mwdatatree::Unload() {
    // The screens that work in this workspace go before it.
    if (detail_ != nullptr) {
        ingredients::ndataedit* detail = detail_;
        detail_ = nullptr;
        detail->closeWithoutQuestion();
        detail->Release();
    }
    if (desc_ != nullptr) {
        mwdesc* desc = desc_;
        desc_ = nullptr;
        if (QWidget* window = desc->frame(); window != nullptr && window != desc) {
            window->close();
        }
        desc->Release();
    }
    cvbaseform::Unload();
}

void mwdatatree::RefreshButtons() {
    const bool food = logic_ != nullptr && logic_->foodSelected();
    detail_button_->setEnabled(food);
    desc_button_->setEnabled(food);
    find_->setEnabled(true);
    close_->setEnabled(true);
}

void mwdatatree::showFrame(app::cvbaseform* screen) {
    QWidget* window = screen->frame();
    if (window == nullptr) {
        window = screen;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void mwdatatree::nodeClicked(const QString& key) {
    const TreeNode* node = nodes_.node(key);
    if (node != nullptr && node->isIngredient() && ReferenceTree::isFood(*node)) {
        const std::int64_t id = IngredientTree::keyId(key);
        const QString name = node->text.trimmed();
        if (desc_ != nullptr) {
            desc_->Start(id, name);
        }
        if (detail_ != nullptr && logic_->tree().findIngredient(id)) {
            detail_->loadrecord(key, name);
        }
    }
    RefreshButtons();
}

void mwdatatree::descClicked() {
    if (!logic_->foodSelected()) {
        return;
    }
    const std::int64_t id = logic_->selectedFood();
    const QString name = logic_->selectedName();
    if (desc_ == nullptr) {
        app::CVNApplication* application = context().application;
        if (application == nullptr) {
            return;
        }
        auto* desc = new mwdesc(context(), this);
        if (!application->DoForm(desc)) {
            return;
        }
        desc_ = desc;
    } else {
        showFrame(desc_);
    }
    desc_->Start(id, name);
}

void mwdatatree::detailClicked() {
    if (!logic_->foodSelected()) {
        return;
    }
    const QString key = nodes_.selected()->key;
    const QString name = logic_->selectedName();
    if (!logic_->tree().findIngredient(IngredientTree::keyId(key))) {
        context().ui().information(CS_MWCAPTION, CS_MWMISSINGFOOD);
        return;
    }
    if (detail_ == nullptr) {
        app::CVNApplication* application = context().application;
        if (application == nullptr) {
            return;
        }
        auto* editor = new ingredients::ndataedit(context(), this,
                                                  ingredients::EditorMode::Reference, &nodes_);
        if (!application->DoForm(editor)) {
            return;
        }
        detail_ = editor;
        editor->Start(key, name);
    } else {
        detail_->loadrecord(key, name);
        showFrame(detail_);
    }
}

void mwdatatree::findClicked() {
    const std::int64_t id =
        ingredients::nutrifind::Find(dataWorkspace()->database(), QStringLiteral("IM"), this);
    if (id != 0) {
        jumptoitem(id);
    }
    RefreshButtons();
}

void mwdatatree::jumptoitem(std::int64_t foodId) {
    if (logic_->tree().jumptoitem(foodId)) {
        const QString key = IngredientTree::ingredientKey(foodId);
        tree_->scrollTo(tree_->treeModel()->indexOf(key));
        nodeClicked(key);
    }
    RefreshButtons();
}

void mwdatatree::closeClicked() {
    if (QWidget* window = frame(); window != nullptr && window != this) {
        window->close();
    }
}

bool mwdatatree::importDrop(ingredients::ndatatree& target, const QString& sourceTreeId,
                            const QString& key) {
    IngredientTree* user = target.logic();
    if (user == nullptr || logic_ == nullptr) {
        return false;
    }
    auto ask = [&target](const QString& name, int maxLength, bool preserve) {
        const namechangemw::Answer answer = namechangemw::Ask(name, maxLength, preserve, &target);
        return ImportAnswer{answer.preserve, answer.name};
    };
    ReferenceImport import(*user, *logic_, ask, target.context().interaction, target.notifier());
    const bool taken = import.handlemwdrop(sourceTreeId, key);
    if (!import.added().isEmpty() && target.tree() != nullptr) {
        target.tree()->scrollTo(target.tree()->treeModel()->indexOf(import.added()));
    }
    return taken;
}

void RegisterScreens(app::CVNApplication& application) {
    application.RegisterScreen(
        app::screens::kReferenceTree,
        [](const app::ScreenContext& context) -> app::cvbaseform* {
            return new mwdatatree(context);
        },
        CS_MWCAPTION);
}

}  // namespace almanor::reference
