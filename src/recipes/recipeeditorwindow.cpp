#include "recipes/recipeeditorwindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cmath>

#include "shell/application.h"
#include "shell/mainwindow.h"
#include "ui/interaction.h"
#include "ingredients/ingredienttreewindow.h"
#include "recipes/recipegrid.h"
#include "recipes/recipetreewindow.h"
#include "recipes/percentageswindow.h"
#include "recipes/texts.h"
#include "reports/label/recipe_label.h"
#include "reports/label/stored_label.h"
#include "reports/labelwindow/labelwindow.h"
#include "reports/reportrun.h"

namespace almanor::recipes {

namespace {

// The label of the recipe as the editor holds it: its lines and serving panel,
// saved or not, through the editor's own calculation (as its totals and its
// reports are), so that label and totals agree. Once the editor has closed or
// holds another recipe, the label is the stored recipe's again.
class EditorLabel final : public reports::label::LabelSource {
  public:
    EditorLabel(RecipeEditor& editor, std::unique_ptr<reports::label::StoredLabel> stored,
                reports::LabelWindow& window)
        : editor_(&editor), stored_(std::move(stored)), row_(stored_->recipe()) {
        // Every change in the editor makes the label again, once the change
        // is complete.
        const auto refresh = [window = &window] { window->refreshLabel(); };
        connections_ = {
            QObject::connect(&editor, &RecipeEditor::lineChanged, &window, refresh,
                             Qt::QueuedConnection),
            QObject::connect(&editor, &RecipeEditor::linesReset, &window, refresh,
                             Qt::QueuedConnection),
            QObject::connect(&editor, &RecipeEditor::recipeLoaded, &window, refresh,
                             Qt::QueuedConnection),
            QObject::connect(&editor, &RecipeEditor::servingChanged, &window, refresh,
                             Qt::QueuedConnection),
            QObject::connect(&editor, &QObject::destroyed, &window, refresh, Qt::QueuedConnection),
        };
    }
    EditorLabel(const EditorLabel&) = delete;
    EditorLabel& operator=(const EditorLabel&) = delete;
    ~EditorLabel() override {
        for (const QMetaObject::Connection& c : connections_) {
            QObject::disconnect(c);
        }
    }

    const reports::label::LabelRecipe& recipe() const override {
        if (live()) {
            row_ = editorRow();
            return row_;
        }
        return stored_->recipe();
    }

    reports::label::LabelOutcome make(const reports::label::LabelRequest& request) override {
        if (!live()) {
            return stored_->make(request);
        }
        row_ = editorRow();
        // The editor's CalcValues first, as its reports do: the values read
        // afresh and the totals window in step with what the label shows.
        data::Cursor& lines = editor_->lines();
        const std::int64_t current = lines.eof() ? 0 : lines.recno();
        editor_->CalcValues();
        reports::label::LabelOutcome outcome =
            reports::label::makeLabel(editor_->DataSource(), editor_->Recipe(), row_, request);
        if (current != 0) {
            lines.goRecord(current);
        }
        return outcome;
    }

    std::string note() const override {
        if (live() && editor_->hasPendingChanges()) {
            return "The label shows the recipe as it is in the recipe editor, with changes not "
                   "saved yet.";
        }
        return {};
    }

  private:
    bool live() const { return !editor_.isNull() && editor_->theid() == stored_->recipe().id; }

    reports::label::LabelRecipe editorRow() const {
        reports::label::LabelRecipe row;
        row.id = editor_->theid();
        row.name = editor_->RecipeName().toStdString();
        row.servings = reports::label::exactFromStored(editor_->servings());
        row.prodtype = editor_->prodType();
        return row;
    }

    QPointer<RecipeEditor> editor_;
    std::unique_ptr<reports::label::StoredLabel> stored_;
    mutable reports::label::LabelRecipe row_;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace

// ------------------------------------------------------------------ the list of users

ChildRecipes::ChildRecipes(const QString& recipeName,
                           const std::vector<std::pair<std::int64_t, QString>>& users,
                           QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ChildRecipes"));
    setWindowTitle(CHILDRECIPES_CAPTION + recipeName);
    setProperty("HelpContextID", kHelpTopic);
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lstrecipes"));
    for (const auto& [id, name] : users) {
        auto* item = new QListWidgetItem(name, list_);
        item->setData(Qt::UserRole, QVariant::fromValue<qint64>(id));
    }
    layout->addWidget(list_);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        chosen_ = item->data(Qt::UserRole).toLongLong();
        accept();
    });
    resize(300, 240);
}

// ------------------------------------------------------------------ the window

recipeedit::recipeedit(const app::ScreenContext& context) : cvbaseform(context) {
    setObjectName(QStringLiteral("recipeedit"));
    setWindowTitle(RECIPEEDIT_DEFAULTCAPTION);
    cFormType = kFormType;
    HelpContextID = kHelpTopic;
    using app::Buffering;
    DataEnv = {
        {QString::fromStdString(RecipeEditor::kRecipes), QStringLiteral("recipegroup"),
         QStringLiteral("id"), Buffering::OptimisticTable},
        {QString::fromStdString(RecipeEditor::kLines), QStringLiteral("recipeedit"), QString(),
         Buffering::OptimisticTable},
        // Only its totals row, which is never stored.
        {QString::fromStdString(RecipeEditor::kTotals), QStringLiteral("nutridat"), QString(),
         Buffering::OptimisticTable},
    };
    setMinimumSize(kWidth, 110);
    setMaximumWidth(kWidth);
    resize(kWidth, 360);
}

recipeedit::~recipeedit() {
    if (app::CVNApplication* application = context().application;
        application != nullptr && application->oRecipeEdit == this) {
        application->oRecipeEdit = nullptr;
    }
}

// A result window that has closed is gone, even before Qt deletes it.
ingredients::ndataedit* recipeedit::totals() const {
    return totalsform_.isNull() || totalsform_->Released() ? nullptr : totalsform_.data();
}

percentform* recipeedit::percents() const {
    return percentform_.isNull() || percentform_->Released() ? nullptr : percentform_.data();
}

bool recipeedit::Init() {
    data::Workspace* workspace = dataWorkspace();
    if (workspace == nullptr) {
        return false;
    }
    RecipeEditor::Neighbours neighbours;
    neighbours.hadFatalError = [this] {
        return context().application != nullptr && context().application->HadFatalError;
    };
    neighbours.isOkToEdit = [this](const QString& treeId, const QString& key) {
        return isOkToEdit(treeId, key);
    };
    neighbours.showIngredient = [this](std::int64_t id) { showIngredient(id); };
    auto logic = RecipeEditor::open(*workspace, std::move(neighbours));
    if (!logic) {
        Error(logic.error().engineCode != 0 ? logic.error().engineCode : 1,
              QStringLiteral("recipeedit.Init"), 0);
        return false;
    }
    logic_ = std::move(*logic);
    logic_->setNotifier(notifier());

    auto* layout = new QVBoxLayout(this);
    grid_ = new RecipeGrid(this);
    model_ = new RecipeGridModel(*logic_, grid_);
    grid_->setModel(model_);
    QHeaderView* header = grid_->horizontalHeader();
    header->setSectionResizeMode(RecipeGridModel::kDeletedMark, QHeaderView::Fixed);
    header->setSectionResizeMode(RecipeGridModel::kIcon, QHeaderView::Fixed);
    header->setSectionResizeMode(RecipeGridModel::kItem, QHeaderView::Stretch);
    grid_->setColumnWidth(RecipeGridModel::kDeletedMark, 22);
    grid_->setColumnWidth(RecipeGridModel::kIcon, 28);
    grid_->setColumnWidth(RecipeGridModel::kAmount, 80);
    grid_->setColumnWidth(RecipeGridModel::kUnit, 80);
    grid_->setColumnWidth(RecipeGridModel::kExpand, 60);
    layout->addWidget(grid_, 1);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("servingpanel"));
    buildServingPanel(panel);
    layout->addWidget(panel);

    // Two rows: walking through the recipes above, what is done with the
    // recipe below, so that every caption fits the window's fixed width.
    auto* walking = new QHBoxLayout;
    auto* actions = new QHBoxLayout;
    auto button = [this](QHBoxLayout* row, const QString& name, const QString& caption,
                         int helpId) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setProperty("HelpContextID", helpId);
        row->addWidget(b);
        return b;
    };
    showValue_ = button(walking, QStringLiteral("cmdshowvalue"), RECIPEEDIT_SHOWVALUE, 20220);
    back_ = button(walking, QStringLiteral("cmdback"), RECIPEEDIT_BACK, 20210);
    users_ = button(walking, QStringLiteral("cmdusers"), QStringLiteral("..."), 20230);
    users_->setToolTip(RECIPEEDIT_RECIPESUSING);
    users_->setMaximumWidth(32);
    usersLabel_ = new QLabel(RECIPEEDIT_RECIPESUSING, this);
    usersLabel_->setObjectName(QStringLiteral("lblusers"));
    walking->addWidget(usersLabel_);
    walking->addStretch(1);
    delete_ = button(actions, QStringLiteral("cmddelete"), CS_DELETE, 20210);
    print_ = button(actions, QStringLiteral("cmdprint"), CS_PRINT, 20210);
    label_ = button(actions, QStringLiteral("cmdlabel"), QStringLiteral("Label..."), 21300);
    actions->addStretch(1);
    close_ = button(actions, QStringLiteral("cmdclose"), CS_CLOSE, 20240);
    showPercent_ = button(actions, QStringLiteral("cmdshowpercent"), RECIPEEDIT_SHOWPERCENT, 0);
    layout->addLayout(walking);
    layout->addLayout(actions);

    connect(showValue_, &QPushButton::clicked, this, &recipeedit::showValueClicked);
    connect(showPercent_, &QPushButton::clicked, this, &recipeedit::showPercentClicked);
    connect(back_, &QPushButton::clicked, this, &recipeedit::backClicked);
    connect(users_, &QPushButton::clicked, this, &recipeedit::usersClicked);
    connect(delete_, &QPushButton::clicked, this, &recipeedit::deleteClicked);
    connect(close_, &QPushButton::clicked, this, &recipeedit::closeClicked);
    connect(print_, &QPushButton::clicked, this, &recipeedit::printClicked);
    connect(label_, &QPushButton::clicked, this, &recipeedit::labelClicked);
    connect(grid_, &QAbstractItemView::clicked, this, &recipeedit::cellClicked);
    connect(grid_, &QAbstractItemView::doubleClicked, this, &recipeedit::cellDoubleClicked);
    connect(grid_, &RecipeGrid::treeNodeDropped, this, &recipeedit::nodeDropped);
    connect(grid_, &RecipeGrid::foreignDrop, this, [this] { context().ui().beep(); });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &recipeedit::refreshButtons);

    connect(logic_.get(), &RecipeEditor::linesReset, model_, &RecipeGridModel::reload);
    connect(logic_.get(), &RecipeEditor::linesReset, this, &recipeedit::refreshButtons);
    connect(logic_.get(), &RecipeEditor::lineChanged, model_,
            [this](qint64 recno) { model_->lineChanged(recno); });
    connect(logic_.get(), &RecipeEditor::nameChanged, this, &recipeedit::nameChanged);
    connect(logic_.get(), &RecipeEditor::resultsChanged, this, &recipeedit::refreshResults);
    connect(logic_.get(), &RecipeEditor::stackChanged, this, &recipeedit::refreshButtons);
    connect(logic_.get(), &RecipeEditor::usersChanged, this, &recipeedit::refreshButtons);
    connect(logic_.get(), &RecipeEditor::recipeLoaded, this, &recipeedit::readServingPanel);

    if (app::CVNApplication* application = context().application) {
        application->oRecipeEdit = this;
    }
    refreshButtons();
    readServingPanel();
    return true;
}

void recipeedit::buildServingPanel(QWidget* panel) {
    // The UK panel: portions, product type and the serving description.
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(SERVINGIZELABEL, panel));
    servings_ = new QSpinBox(panel);
    servings_->setObjectName(QStringLiteral("spnservings"));
    // 0 (nothing stored yet) shows blank rather than a number never stored.
    servings_->setRange(0, 100);
    servings_->setSpecialValueText(QStringLiteral(" "));
    row->addWidget(servings_);
    row->addWidget(new QLabel(RECIPEEDIT_PRODTYPE, panel));
    prodType_ = new QComboBox(panel);
    prodType_->setObjectName(QStringLiteral("cboprodtype"));
    prodType_->addItem(RECIPEEDIT_FOOD, 1);
    prodType_->addItem(RECIPEEDIT_DRINK, 2);
    row->addWidget(prodType_);
    row->addWidget(new QLabel(RECIPEEDIT_EACH, panel));
    servText_ = new QLineEdit(panel);
    servText_->setObjectName(QStringLiteral("txtservtext"));
    servText_->setMaxLength(40);
    row->addWidget(servText_, 1);
    row->addWidget(new QLabel(RECIPEEDIT_CONTAINS, panel));

    connect(servings_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!loadingPanel_) {
            logic_->setServings(value);
        }
    });
    connect(prodType_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!loadingPanel_ && index >= 0) {
            logic_->setProdType(prodType_->itemData(index).toInt());
        }
    });
    connect(servText_, &QLineEdit::textEdited, this,
            [this](const QString& text) { logic_->setServText(text); });
}

void recipeedit::readServingPanel() {
    loadingPanel_ = true;
    const bool loaded = logic_->theid() != 0;
    servings_->setEnabled(loaded);
    prodType_->setEnabled(loaded);
    servText_->setEnabled(loaded);
    // A stored number above the spinner's range (another build's data) is
    // shown as it is, never cut down.
    const double servings = logic_->servings();
    servings_->setMaximum(servings > 100 ? static_cast<int>(std::ceil(servings)) : 100);
    servings_->setValue(servings > 0 ? static_cast<int>(servings) : 0);
    prodType_->setCurrentIndex(prodType_->findData(logic_->prodType()));
    servText_->setText(logic_->servText());
    loadingPanel_ = false;
}

std::int64_t recipeedit::currentLine() const {
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? model_->recnoAt(current.row()) : 0;
}

void recipeedit::refreshButtons() {
    if (!logic_ || grid_ == nullptr) {
        return;
    }
    back_->setEnabled(!logic_->DrillDown().empty());
    const bool used = !logic_->RecipesUsingThisRecipe().empty();
    users_->setEnabled(used);
    usersLabel_->setEnabled(used);
    delete_->setEnabled(currentLine() != 0);
}

void recipeedit::nameChanged(const QString& name) {
    RemoveFromMenu();
    setWindowTitle(RECIPEEDIT_CAPTION + name);
    AddToMenu();
    if (totals() != nullptr && logic_->CalcIsValid) {
        logic_->positionTotals();
        totals()->updaterecipe(logic_->Recipe(), name);
    }
    if (percents() != nullptr) {
        percents()->SetCaption(name);
    }
}

void recipeedit::refreshResults() {
    if (totals() != nullptr) {
        logic_->positionTotals();
        totals()->updaterecipe(logic_->Recipe(), logic_->RecipeName());
    }
    if (percents() != nullptr) {
        percents()->UpdateDisplay(logic_->RecipeName());
    }
}

bool recipeedit::LoadRecord(const QString& key, const QString& text) {
    return logic_->LoadRecord(key, text);
}

bool recipeedit::InternalLoadRecord(qint64 id) {
    return logic_->InternalLoadRecord(id);
}

void recipeedit::SuggestUpdate() {
    logic_->SuggestUpdate();
}

void recipeedit::SuggestUpdate(qint64 ingredientId) {
    // 0 stands for "without an id" (the ingredient editor's Update button).
    if (ingredientId == 0) {
        logic_->SuggestUpdate();
    } else {
        logic_->SuggestUpdate(ingredientId);
    }
}

void recipeedit::ChangeName(const QString& name) {
    logic_->ChangeName(name);
}

// ------------------------------------------------------------------ buttons

void recipeedit::showValueClicked() {
    if (!logic_->CalcIsValid) {
        logic_->CalcValues();
    }
    if (totals() == nullptr) {
        app::CVNApplication* application = context().application;
        if (application == nullptr) {
            return;
        }
        // The ingredient editor in recipe mode, over this window's workspace,
        // on the totals row.
        logic_->positionTotals();
        auto* form = new ingredients::ndataedit(context(), this, ingredients::EditorMode::Recipe);
        QPointer<ingredients::ndataedit> guard = form;
        if (!application->DoForm(form) || guard.isNull()) {
            return;
        }
        totalsform_ = form;
        form->Start(logic_->Recipe(), logic_->RecipeName());
        connect(form, &app::cvbaseform::released, this, [this] {
            if (logic_) {
                logic_->setResultsShown(false, percents() != nullptr);
            }
        });
    } else if (QWidget* window = totals()->frame()) {
        window->raise();
        window->activateWindow();
    }
    logic_->setResultsShown(true, percents() != nullptr);
}

void recipeedit::showPercentClicked() {
    if (percents() == nullptr) {
        if (!logic_->CalcIsValid) {
            logic_->CalcValues();
        }
        logic_->CalcPercents();
        app::CVNApplication* application = context().application;
        if (application == nullptr) {
            return;
        }
        auto* form = new percentform(context(), this, logic_->Recipe(), logic_->RecipeName());
        QPointer<percentform> guard = form;
        if (!application->DoForm(form) || guard.isNull()) {
            return;
        }
        percentform_ = form;
        connect(form, &app::cvbaseform::released, this, [this] {
            if (logic_) {
                logic_->setResultsShown(totals() != nullptr, false);
            }
        });
    } else if (QWidget* window = percents()->frame()) {
        window->raise();
        window->activateWindow();
    }
    logic_->setResultsShown(totals() != nullptr, true);
}

void recipeedit::backClicked() {
    logic_->back();
}

void recipeedit::usersClicked() {
    ChildRecipes list(logic_->RecipeName(), logic_->usersByName(), this);
    context().ui().execDialog(list);
    if (list.chosen() != 0) {
        logic_->loadUser(list.chosen());
    }
}

void recipeedit::deleteClicked() {
    logic_->deleteLine(currentLine());
    refreshButtons();
}

void recipeedit::printClicked() {
    if (logic_->theid() == 0) {
        context().ui().beep();
        return;
    }
    // The report choice, the printer, then the editor's CalcValues before the
    // report is made; nothing is calculated when either choice is cancelled.
    reports::PrintRecipeReport(context(), this, logic_->Recipe(), logic_->DataSource(),
                               logic_->theid(), logic_->RecipeName(), logic_->workspace(),
                               [this] { logic_->CalcValues(); });
}

void recipeedit::labelClicked() {
    if (logic_->theid() == 0) {
        context().ui().beep();
        return;
    }
    // The label of the recipe as the editor holds it, so that it shows what
    // the totals show, saved or not.
    QPointer<RecipeEditor> editor = logic_.get();
    reports::OpenLabelWindow(
        context(), logic_->theid(),
        [editor](std::unique_ptr<reports::label::StoredLabel> stored,
                 reports::LabelWindow& window) -> std::unique_ptr<reports::label::LabelSource> {
            if (editor.isNull()) {
                return stored;
            }
            return std::make_unique<EditorLabel>(*editor, std::move(stored), window);
        });
}

void recipeedit::closeClicked() {
    if (QWidget* window = frame()) {
        window->close();
    }
}

void recipeedit::closeDiscarding() {
    discarding_ = true;
    if (logic_) {
        logic_->discard();
    }
    if (QWidget* window = frame()) {
        window->close();
    }
    discarding_ = false;
}

// ------------------------------------------------------------------ the grid

void recipeedit::cellClicked(const QModelIndex& index) {
    const std::int64_t recno = model_->recnoAt(index.row());
    if (index.column() == RecipeGridModel::kDeletedMark) {
        logic_->toggleDeleted(recno);
    } else if (index.column() == RecipeGridModel::kIcon) {
        logic_->walkInto(recno);
        if (model_->rowCount() > 0) {
            grid_->setCurrentIndex(model_->index(0, RecipeGridModel::kItem));
        }
    }
    refreshButtons();
}

void recipeedit::cellDoubleClicked(const QModelIndex& index) {
    const std::int64_t recno = model_->recnoAt(index.row());
    if (index.column() == RecipeGridModel::kUnit) {
        logic_->toggleUnit(recno);
    } else if (index.column() == RecipeGridModel::kItem) {
        logic_->walkInto(recno);
        if (model_->rowCount() > 0) {
            grid_->setCurrentIndex(model_->index(0, RecipeGridModel::kItem));
        }
    }
    refreshButtons();
}

app::cvbaseform* recipeedit::openForm(const QString& className) const {
    const app::CVNApplication* application = context().application;
    if (application == nullptr) {
        return nullptr;
    }
    for (app::cvbaseform* form : application->OpenForms()) {
        if (form != nullptr && form->ClassName().compare(className, Qt::CaseInsensitive) == 0) {
            return form;
        }
    }
    return nullptr;
}

QString recipeedit::nodeText(const QString& treeId, const QString& key) const {
    const TreeNode* node = nullptr;
    if (treeId == RecipeEditor::kRecipeTreeId) {
        if (auto* tree = qobject_cast<recipetree*>(openForm(QStringLiteral("recipetree")))) {
            node = tree->nodes().node(key);
        }
    } else if (treeId == RecipeEditor::kIngredientTreeId) {
        if (auto* tree =
                qobject_cast<ingredients::ndatatree*>(openForm(QStringLiteral("ndatatree")))) {
            node = tree->nodes().node(key);
        }
    }
    return node != nullptr ? node->text : QString();
}

bool recipeedit::isOkToEdit(const QString& treeId, const QString& key) {
    if (treeId == RecipeEditor::kRecipeTreeId) {
        if (auto* tree = qobject_cast<recipetree*>(openForm(QStringLiteral("recipetree")))) {
            return tree->logic()->isoktoedit(key);
        }
    } else if (auto* tree =
                   qobject_cast<ingredients::ndatatree*>(openForm(QStringLiteral("ndatatree")))) {
        return tree->logic()->isoktoedit(key);
    }
    return true;
}

void recipeedit::nodeDropped(const ingredients::TreeDragPayload& payload) {
    const QString text = nodeText(payload.treeId, payload.key);
    if (text.isEmpty()) {
        context().ui().beep();
        return;
    }
    logic_->drop(payload.treeId, payload.key, text);
    refreshButtons();
}

void recipeedit::showIngredient(std::int64_t id) {
    auto* tree = qobject_cast<ingredients::ndatatree*>(openForm(QStringLiteral("ndatatree")));
    app::CVNApplication* application = context().application;
    if (tree == nullptr && application != nullptr) {
        QStatusBar* status =
            application->MainForm() != nullptr ? application->MainForm()->statusBar() : nullptr;
        if (status != nullptr) {
            status->showMessage(RECIPEEDIT_LOADINGDATA);
        }
        tree = qobject_cast<ingredients::ndatatree*>(
            application->OpenScreen(app::screens::kIngredientTree));
        if (status != nullptr) {
            status->clearMessage();
        }
    }
    if (tree != nullptr) {
        tree->jumptoitem(id);
        if (QWidget* window = tree->frame()) {
            window->raise();
        }
    }
}

// ------------------------------------------------------------------ closing

void recipeedit::closeResultWindows() {
    for (app::cvbaseform* form : {static_cast<app::cvbaseform*>(totalsform_.data()),
                                  static_cast<app::cvbaseform*>(percentform_.data())}) {
        if (form != nullptr && form->frame() != nullptr) {
            form->frame()->close();
        }
    }
    totalsform_ = nullptr;
    percentform_ = nullptr;
    if (logic_) {
        logic_->setResultsShown(false, false);
    }
}

bool recipeedit::QueryUnload() {
    if (!discarding_ && logic_ && !logic_->UnloadRecord()) {
        return false;
    }
    closeResultWindows();
    return true;
}

void recipeedit::Unload() {
    closeResultWindows();
    if (app::CVNApplication* application = context().application;
        application != nullptr && application->oRecipeEdit == this) {
        application->oRecipeEdit = nullptr;
    }
    // The grid reads the rules' cursors, the rules the workspace: both go
    // before the workspace does.
    delete grid_;
    grid_ = nullptr;
    model_ = nullptr;
    logic_.reset();
    cvbaseform::Unload();
}

}  // namespace almanor::recipes
