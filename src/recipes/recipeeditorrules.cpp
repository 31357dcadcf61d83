#include "recipes/recipeeditorrules.h"

#include <QRegularExpression>

#include <algorithm>
#include <unordered_set>

#include "ui/errorreport.h"
#include "ui/interaction.h"
#include "calc/messages.h"
#include "data/nutrients.h"
#include "recipes/cursorposition.h"
#include "recipes/texts.h"

namespace almanor::recipes {

namespace {

// Users of a recipe: live lines of live recipes, in stored order.
constexpr const char* kParentsSql =
    "SELECT l.recipeid FROM recipelist l JOIN recipegroup g ON g.id = l.recipeid AND "
    "g._deleted = 0 WHERE l._deleted = 0 AND l.itemisrecipe <> 0 AND l.itemid = ?1 "
    "ORDER BY l._recno";
constexpr const char* kChildRecipesSql =
    "SELECT l.itemid FROM recipelist l JOIN recipegroup g ON g.id = l.itemid AND "
    "g._deleted = 0 WHERE l._deleted = 0 AND l.itemisrecipe <> 0 AND l.recipeid = ?1 "
    "ORDER BY l._recno";
constexpr const char* kChildIngredientsSql =
    "SELECT l.itemid FROM recipelist l WHERE l._deleted = 0 AND l.itemisrecipe = 0 AND "
    "l.recipeid = ?1";

bool contains(const std::vector<std::int64_t>& ids, std::int64_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

RecipeEditorRules::RecipeEditorRules(data::Workspace& workspace, Neighbours neighbours)
    : workspace_(workspace), neighbours_(std::move(neighbours)) {}

RecipeEditorRules::~RecipeEditorRules() = default;

data::Result<std::unique_ptr<RecipeEditorRules>> RecipeEditorRules::open(data::Workspace& workspace,
                                                               Neighbours neighbours) {
    std::unique_ptr<RecipeEditorRules> editor(new RecipeEditorRules(workspace, std::move(neighbours)));
    editor->recipes_ = workspace.cursor(kRecipes);
    editor->lines_ = workspace.cursor(kLines);
    if (editor->recipes_ == nullptr || editor->lines_ == nullptr) {
        return data::makeError(data::ErrorCode::NotFound,
                               "the recipe editor needs RecipeGroup and recipeedit");
    }
    if (editor->recipes_->order() != "id") {
        ALMANOR_TRY(editor->recipes_->setOrder("id"));
    }
    // Deleted lines stay in the grid with their mark until the save.
    editor->lines_->setShowDeleted(true);
    // The totals row is a new row that is never stored: nothing here ever
    // writes the totals cursor to its table.
    editor->totals_ = workspace.cursor(kTotals);
    if (editor->totals_ != nullptr) {
        ALMANOR_TRY(editor->totals_->append());
        editor->totalsRow_ = editor->totals_->recno();
    }
    auto source = calc::WorkspaceDataSource::open(workspace, kLines);
    if (!source) {
        return source.error();
    }
    editor->source_ = std::move(*source);
    editor->recipe_ = std::make_unique<calc::Recipe>(*editor->source_);
    return editor;
}

void RecipeEditorRules::fail(const data::Error& error, const char* method) {
    app::fatalError(error.engineCode != 0 ? error.engineCode : static_cast<int>(error.code) + 1,
                    QString::fromStdString(error.describe()), 0,
                    QStringLiteral("RecipeEditor.") + QLatin1String(method));
}

void RecipeEditorRules::announceLine() {
    if (notifier_ != nullptr && !lines_->eof()) {
        notifier_->announceRowChanged(QString::fromStdString(lines_->alias()), lines_->recno());
    }
    if (!lines_->eof()) {
        emit lineChanged(lines_->recno());
    }
}

void RecipeEditorRules::announceLines() {
    if (notifier_ != nullptr) {
        notifier_->announceRowsReset(QString::fromStdString(lines_->alias()));
        notifier_->announceRowsReset(QString::fromStdString(recipes_->alias()));
    }
    emit linesReset();
}

void RecipeEditorRules::setResultsShown(bool totals, bool percents) {
    totalsShown_ = totals;
    percentsShown_ = percents;
}

// ------------------------------------------------------------------ the graph

std::vector<std::int64_t> RecipeEditorRules::storedParents(std::int64_t id) const {
    std::vector<std::int64_t> ids;
    auto statement = workspace_.database().connection().prepare(kParentsSql);
    if (!statement || !statement->bind(1, id)) {
        return ids;
    }
    (void)statement->forEachRow([&](data::Statement& row) { ids.push_back(row.columnInt64(0)); });
    return ids;
}

std::vector<std::int64_t> RecipeEditorRules::storedChildren(std::int64_t id, bool recipes) const {
    std::vector<std::int64_t> ids;
    auto statement = workspace_.database().connection().prepare(recipes ? kChildRecipesSql
                                                                        : kChildIngredientsSql);
    if (!statement || !statement->bind(1, id)) {
        return ids;
    }
    (void)statement->forEachRow([&](data::Statement& row) { ids.push_back(row.columnInt64(0)); });
    return ids;
}

void RecipeEditorRules::collectUsers(std::int64_t id) {
    for (std::int64_t parent : storedParents(id)) {
        if (!contains(users_, parent)) {
            users_.push_back(parent);
            collectUsers(parent);
        }
    }
}

void RecipeEditorRules::collectSubRecipes(std::int64_t id) {
    for (std::int64_t child : storedChildren(id, true)) {
        if (!contains(inNewItem_, child)) {
            inNewItem_.push_back(child);
            collectSubRecipes(child);
        }
    }
}

bool RecipeEditorRules::storedPathExists(std::int64_t from, std::int64_t to) {
    std::unordered_set<std::int64_t> seen{from};
    std::vector<std::int64_t> open{from};
    while (!open.empty()) {
        const std::int64_t id = open.back();
        open.pop_back();
        if (id == to) {
            return true;
        }
        for (std::int64_t child : storedChildren(id, true)) {
            if (seen.insert(child).second) {
                open.push_back(child);
            }
        }
    }
    return false;
}

QString RecipeEditorRules::storedRecipeName(std::int64_t id) const {
    auto statement = workspace_.database().connection().prepare(
        "SELECT name FROM recipegroup WHERE id = ?1 AND _deleted = 0");
    if (!statement || !statement->bind(1, id)) {
        return {};
    }
    auto row = statement->step();
    if (!row || !*row) {
        return {};
    }
    return QString::fromStdString(statement->columnText(0)).trimmed();
}

bool RecipeEditorRules::recipeExists(std::int64_t id) const {
    auto statement = workspace_.database().connection().prepare(
        "SELECT 1 FROM recipegroup WHERE id = ?1 AND _deleted = 0");
    if (!statement || !statement->bind(1, id)) {
        return false;
    }
    auto row = statement->step();
    return row && *row;
}

bool RecipeEditorRules::checkConflict(std::int64_t recipeId, const QString& name) {
    if (recipeId == loadedId_) {
        app::ui().warning(texts::invalidAddition(),
                          texts::cannotAddToItself(name));
        return true;
    }
    inNewItem_ = {recipeId};
    collectSubRecipes(recipeId);
    bool refused = false;
    const QString trimmedName = name.trimmed();
    for (std::int64_t x : users_) {
        if (!contains(inNewItem_, x)) {
            continue;
        }
        const QString text =
            x != recipeId ? texts::componentOfThrough(recipeName_, storedRecipeName(x), trimmedName)
                          : texts::componentOf(recipeName_, storedRecipeName(x));
        app::ui().beep();
        app::ui().warning(texts::cannotAdd(trimmedName), text);
        refused = true;
    }
    return refused;
}

bool RecipeEditorRules::isAlreadyHere(bool isRecipe, std::int64_t itemId, const QString& text) {
    bool here = false;
    {
        KeepPosition keep(*lines_);
        forEachRow(*lines_, [&](const data::Cursor& c) {
            here = here || (!c.deleted() && c.integer("itemid") == itemId &&
                            c.logical("itemisrecipe") == isRecipe);
        });
    }
    if (here) {
        app::ui().ask({app::MessageIcon::Information, app::MessageButtons::Ok, texts::informationTitle(),
                       texts::alreadyInRecipe(text)});
    }
    return here;
}

void RecipeEditorRules::fillUsers() {
    users_.clear();
    if (loadedId_ != 0) {
        collectUsers(loadedId_);
    }
    emit usersChanged();
}

std::vector<std::pair<std::int64_t, QString>> RecipeEditorRules::usersByName() {
    std::vector<std::pair<std::int64_t, QString>> rows;
    for (std::int64_t id : users_) {
        rows.emplace_back(id, storedRecipeName(id));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.second, b.second, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

bool RecipeEditorRules::loadUser(std::int64_t id) {
    if (id == 0 || !loadRecipe(id)) {
        return false;
    }
    clearStack();
    return true;
}

void RecipeEditorRules::suggestUpdate(std::optional<std::int64_t> ingredientId) {
    if (loadedId_ == 0) {
        return;
    }
    if (ingredientId) {
        // The ingredient counts wherever it is used: on a line of this recipe
        // or inside any of its sub-recipes.
        bool used = false;
        std::vector<std::int64_t> subRecipes;
        {
            KeepPosition keep(*lines_);
            std::int64_t found = 0;
            forEachRow(*lines_, [&](const data::Cursor& c) {
                if (c.deleted()) {
                    return;
                }
                if (c.logical("itemisrecipe")) {
                    subRecipes.push_back(c.integer("itemid"));
                } else if (c.integer("itemid") == *ingredientId && found == 0) {
                    found = c.recno();
                }
            });
            used = found != 0;
        }
        std::unordered_set<std::int64_t> seen(subRecipes.begin(), subRecipes.end());
        while (!used && !subRecipes.empty()) {
            const std::int64_t id = subRecipes.back();
            subRecipes.pop_back();
            used = contains(storedChildren(id, false), *ingredientId);
            for (std::int64_t child : storedChildren(id, true)) {
                if (seen.insert(child).second) {
                    subRecipes.push_back(child);
                }
            }
        }
        if (used) {
            updateThisRecipe();
        }
        return;
    }
    if (!lines_->hasPendingChanges()) {
        if (auto status = lines_->requery(); !status) {
            return fail(status.error(), "SuggestUpdate");
        }
    } else {
        // Names only: a name refresh is never a change to be saved.
        KeepPosition keep(*lines_);
        forEachRow(*lines_, [&](data::Cursor& c) {
            const std::int64_t item = c.integer("itemid");
            QString name;
            if (c.logical("itemisrecipe")) {
                name = storedRecipeName(item);
            } else {
                auto statement = workspace_.database().connection().prepare(
                    "SELECT name FROM nutridat WHERE id = ?1 AND _deleted = 0");
                if (statement && statement->bind(1, item)) {
                    if (auto row = statement->step(); row && *row) {
                        name = withoutTrailingBlanks(statement->columnText(0));
                    }
                }
            }
            if (!name.isEmpty() && withoutTrailingBlanks(c.text("name")) != name) {
                (void)c.replace("name", data::Value(name.toStdString()));
            }
        });
    }
    if (!recipes_->hasPendingChanges()) {
        if (auto status = recipes_->requery(); !status) {
            return fail(status.error(), "SuggestUpdate");
        }
        positionRecipe();
    }
    updateThisRecipe();
}

// ------------------------------------------------------------------ loading

bool RecipeEditorRules::positionRecipe() {
    return loadedId_ != 0 && recipes_->seek(data::Value(loadedId_));
}

void RecipeEditorRules::changeName(const QString& name) {
    recipeName_ = withoutTrailingBlanks(name);
    emit nameChanged(recipeName_);
}

bool RecipeEditorRules::readRecipe(std::int64_t id) {
    if (!recipeExists(id)) {
        // Deleted by another user meanwhile: new lines would be orphans.
        app::ui().warning(texts::problemTitle(), texts::recipeGone());
        return false;
    }
    if (loadedId_ != 0 && !unloadRecord()) {
        return false;
    }
    calcIsValid = false;
    if (auto status = recipes_->requery(); !status) {
        fail(status.error(), "InternalLoadRecord");
        return false;
    }
    loadedId_ = id;
    if (!positionRecipe()) {
        app::ui().warning(texts::problemTitle(), texts::recipeGone());
        loadedId_ = 0;
        return false;
    }
    changeName(QString::fromStdString(recipes_->text("name")));
    workspace_.setParameter("theid", data::Value(id));
    if (auto status = lines_->requery(); !status) {
        fail(status.error(), "InternalLoadRecord");
        return false;
    }
    warned_.clear();
    announceLines();
    fillUsers();
    emit recipeLoaded();
    return true;
}

bool RecipeEditorRules::loadRecord(const QString& key, const QString& text) {
    const std::int64_t id = key.mid(1).toLongLong();
    if (id == loadedId_) {
        return true;
    }
    if (!readRecipe(id)) {
        return false;
    }
    // The tree's text: a rename there not saved yet shows here too.
    if (!text.trimmed().isEmpty()) {
        changeName(text);
    }
    updateThisRecipe();
    return true;
}

bool RecipeEditorRules::loadRecipe(std::int64_t id) {
    if (!readRecipe(id)) {
        return false;
    }
    refreshOpenResults();
    return true;
}

void RecipeEditorRules::updateThisRecipe() {
    announceLines();
    clearStack();
    fillUsers();
    calcIsValid = false;
    refreshOpenResults();
}

void RecipeEditorRules::clearStack() {
    drillDown_.clear();
    emit stackChanged();
}

void RecipeEditorRules::refreshOpenResults() {
    if (!totalsShown_ && !percentsShown_) {
        return;
    }
    if (!calcIsValid) {
        calcValues();
    }
    if (percentsShown_) {
        calcPercents();
    }
    emit resultsChanged();
}

void RecipeEditorRules::showWarnings(const std::vector<calc::CalcWarning>& warnings) {
    for (const calc::CalcWarning& warning : warnings) {
        if (!warned_.insert({static_cast<int>(warning.code), warning.recipeId}).second) {
            continue;
        }
        QString text = QString::fromUtf8(warning.message.data(),
                                         static_cast<qsizetype>(warning.message.size()));
        if (warning.code == calc::CalcWarningCode::RecipeContainsItself) {
            text += QStringLiteral("\n\n") + storedRecipeName(warning.recipeId);
        }
        app::ui().warning(texts::calcWarningTitle(recipeName_), text);
    }
}

void RecipeEditorRules::calcValues() {
    if (auto status = source_->refresh(); !status) {
        return fail(status.error(), "CalcValues");
    }
    const std::vector<calc::CalcWarning>& warnings = recipe_->calcValues(loadedId_, true);
    calcIsValid = true;
    copyTotals();
    showWarnings(warnings);
}

bool RecipeEditorRules::positionTotals() {
    return totals_ != nullptr && totalsRow_ != 0 && totals_->goRecord(totalsRow_) &&
           !totals_->eof();
}

void RecipeEditorRules::copyTotals() {
    if (!positionTotals()) {
        return;
    }
    // Field by field in position order; the name is the recipe's.
    const std::vector<std::string>& totals = recipe_->fieldTotals();
    for (std::size_t i = 0; i < totals.size() && i < data::kNutrientFields.size(); ++i) {
        const std::string field(data::kNutrientFields[i].name);
        if (totals_->text(field) == totals[i]) {
            continue;
        }
        if (auto status = totals_->replace(field, data::Value(totals[i])); !status) {
            return fail(status.error(), "CalcValues");
        }
    }
    if (auto status = totals_->replace("name", data::Value(recipeName_.toStdString())); !status) {
        return fail(status.error(), "CalcValues");
    }
}

void RecipeEditorRules::calcPercents() {
    if (!calcIsValid) {
        calcValues();
    }
    showWarnings(recipe_->calcPercents(loadedId_, false));
}

void RecipeEditorRules::updateResultWindows() {
    if (!totalsShown_ && !percentsShown_) {
        return;
    }
    const std::int64_t current = lines_->eof() ? 0 : lines_->recno();
    calcValues();
    if (percentsShown_) {
        calcPercents();
    }
    emit resultsChanged();
    if (current != 0) {
        lines_->goRecord(current);
    }
}

bool RecipeEditorRules::hasPendingChanges() const {
    return lines_->hasPendingChanges() || recipes_->hasPendingChanges();
}

void RecipeEditorRules::discard() {
    lines_->revert(true);
    recipes_->revert(true);
    positionRecipe();
    calcIsValid = false;
    announceLines();
    emit recipeLoaded();
}

bool RecipeEditorRules::unloadRecord() {
    if (!hasPendingChanges()) {
        return true;
    }
    app::Answer answer = app::Answer::No;
    if (!(neighbours_.hadFatalError && neighbours_.hadFatalError())) {
        answer = app::ui().ask({app::MessageIcon::Question, app::MessageButtons::YesNoCancel,
                                texts::recipeChangesTitle(),
                                texts::saveChangesTo(recipeName_.trimmed())});
    }
    switch (answer) {
        case app::Answer::Cancel:
            return false;
        case app::Answer::No:
            discard();
            return true;
        default:
            return save();
    }
}

bool RecipeEditorRules::save() {
    // The cycle test of the drop used the stored lines of that moment; test
    // again with what is stored now, just before writing.
    std::vector<std::int64_t> added;
    {
        KeepPosition keep(*lines_);
        forEachRow(*lines_, [&](const data::Cursor& c) {
            if (!c.deleted() && c.logical("itemisrecipe") &&
                c.rowState() != data::RowState::Unchanged) {
                added.push_back(c.integer("itemid"));
            }
        });
    }
    for (std::int64_t sub : added) {
        if (sub == loadedId_ || storedPathExists(sub, loadedId_)) {
            app::ui().beep();
            app::ui().warning(texts::problemTitle(), texts::recipeConflictWrite());
            return false;
        }
    }
    auto refuse = [this](const data::Error& error) {
        workspace_.rollback();
        app::ui().beep();
        const int number =
            error.engineCode != 0 ? error.engineCode : static_cast<int>(error.code) + 1;
        app::ui().warning(texts::problemTitle(),
                          texts::recipeCouldNotWrite(number));
        return false;
    };
    // Lines and serving data in one transaction: both or neither.
    if (auto status = workspace_.beginTransaction(); !status) {
        return refuse(status.error());
    }
    for (data::Cursor* cursor : {lines_, recipes_}) {
        if (!cursor->hasPendingChanges()) {
            continue;
        }
        if (auto status = cursor->tableUpdate(true, true); !status) {
            return refuse(status.error());
        }
    }
    if (auto status = workspace_.endTransaction(); !status) {
        return refuse(status.error());
    }
    positionRecipe();
    announceLines();
    return true;
}

// ------------------------------------------------------------------ lines

bool RecipeEditorRules::goLine(std::int64_t recno) {
    return recno != 0 && lines_->goRecord(recno) && !lines_->eof();
}

void RecipeEditorRules::lineWasChanged() {
    announceLine();
    calcIsValid = false;
    updateResultWindows();
}

QString RecipeEditorRules::amountText(double quan) {
    const std::int64_t hundredths = calc::quantityFromStored(quan);
    QString text = QString::number(hundredths / 100);
    if (hundredths % 100 != 0) {
        const std::int64_t rest = hundredths % 100 < 0 ? -(hundredths % 100) : hundredths % 100;
        QString decimals = QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
        if (decimals.endsWith(QLatin1Char('0'))) {
            decimals.chop(1);
        }
        if (hundredths < 0 && hundredths / 100 == 0) {
            text = QStringLiteral("-0");
        }
        text += QLatin1Char('.') + decimals;
    }
    return text;
}

std::variant<std::int64_t, QString> RecipeEditorRules::parseAmount(const QString& typed) {
    const QString text = typed.trimmed();
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch() || (match.captured(2).isEmpty() && match.captured(3).isEmpty())) {
        return texts::amountNotNumber();
    }
    QString whole = match.captured(2);
    QString decimals = match.captured(3);
    while (decimals.endsWith(QLatin1Char('0'))) {
        decimals.chop(1);
    }
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) {
        whole.remove(0, 1);
    }
    if (decimals.size() > 2) {
        return texts::amountDecimals();
    }
    if (whole.size() > 5) {
        return match.captured(1) == QStringLiteral("-") ? texts::amountNegative()
                                                        : texts::amountTooLarge();
    }
    decimals = decimals.leftJustified(2, QLatin1Char('0'));
    const std::int64_t hundredths = whole.toLongLong() * 100 + decimals.toLongLong();
    if (match.captured(1) == QStringLiteral("-") && hundredths != 0) {
        return texts::amountNegative();
    }
    if (hundredths > kMaxAmount) {
        return texts::amountTooLarge();
    }
    return hundredths;
}

bool RecipeEditorRules::setAmount(std::int64_t recno, const QString& text) {
    if (!goLine(recno)) {
        return false;
    }
    const auto parsed = parseAmount(text);
    if (const auto* message = std::get_if<QString>(&parsed)) {
        app::ui().beep();
        app::ui().warning(texts::badAmountTitle(), *message);
        return false;
    }
    const std::int64_t hundredths = std::get<std::int64_t>(parsed);
    if (calc::quantityFromStored(lines_->number("quan")) == hundredths) {
        return true;
    }
    if (auto status = lines_->replace("quan", data::Value(calc::quantityToStored(hundredths)));
        !status) {
        app::ui().beep();
        app::ui().warning(texts::badAmountTitle(), texts::amountTooLarge());
        return false;
    }
    lineWasChanged();
    return true;
}

void RecipeEditorRules::toggleUnit(std::int64_t recno) {
    if (!goLine(recno)) {
        return;
    }
    if (!lines_->logical("itemisrecipe")) {
        app::ui().beep();
        return;
    }
    if (auto status = lines_->replace("portion", data::Value(!lines_->logical("portion")));
        !status) {
        return fail(status.error(), "toggleUnit");
    }
    lineWasChanged();
}

void RecipeEditorRules::setExpand(std::int64_t recno, bool on) {
    if (!goLine(recno) || !lines_->logical("itemisrecipe") || lines_->logical("expandthis") == on) {
        return;
    }
    if (auto status = lines_->replace("expandthis", data::Value(on)); !status) {
        return fail(status.error(), "setExpand");
    }
    lineWasChanged();
}

void RecipeEditorRules::toggleDeleted(std::int64_t recno) {
    if (!goLine(recno)) {
        return;
    }
    auto status = lines_->deleted() ? lines_->recall() : lines_->deleteRow();
    if (!status) {
        return fail(status.error(), "toggleDeleted");
    }
    lineWasChanged();
}

void RecipeEditorRules::deleteLine(std::int64_t recno) {
    if (!goLine(recno) || lines_->deleted()) {
        return;
    }
    if (auto status = lines_->deleteRow(); !status) {
        return fail(status.error(), "deleteLine");
    }
    lineWasChanged();
}

bool RecipeEditorRules::drop(const QString& treeId, const QString& key, const QString& text) {
    if (treeId != kRecipeTreeId && treeId != kIngredientTreeId) {
        app::ui().beep();
        return false;
    }
    if (key.isEmpty() || key.startsWith(QLatin1Char('A')) || loadedId_ == 0) {
        app::ui().beep();
        return false;
    }
    calcIsValid = false;
    const bool isRecipe = key.startsWith(QLatin1Char('R'));
    const std::int64_t itemId = key.mid(1).toLongLong();
    if (isAlreadyHere(isRecipe, itemId, text)) {
        return false;
    }
    if (neighbours_.isOkToEdit && !neighbours_.isOkToEdit(treeId, key)) {
        return false;
    }
    if (isRecipe) {
        // The tree may just have saved: the users are read afresh.
        fillUsers();
        if (checkConflict(itemId, text)) {
            return false;
        }
    }
    auto id = workspace_.nextid(lines_->baseTable());
    if (!id) {
        fail(id.error(), "drop");
        return false;
    }
    if (auto status = lines_->append(); !status) {
        fail(status.error(), "drop");
        return false;
    }
    for (auto [field, value] : std::initializer_list<std::pair<const char*, data::Value>>{
             {"id", data::Value(*id)},
             {"recipeid", data::Value(loadedId_)},
             {"itemid", data::Value(itemId)},
             {"itemisrecipe", data::Value(isRecipe)},
             {"quan", data::Value(1.0)},
             {"portion", data::Value(false)},
             {"expandthis", data::Value(false)},
             {"name", data::Value(text.toStdString())}}) {
        if (auto status = lines_->replace(field, value); !status) {
            fail(status.error(), "drop");
            return false;
        }
    }
    emit linesReset();
    announceLine();
    updateResultWindows();
    return true;
}

void RecipeEditorRules::walkInto(std::int64_t recno) {
    if (!goLine(recno)) {
        return;
    }
    const std::int64_t item = lines_->integer("itemid");
    if (!lines_->logical("itemisrecipe")) {
        if (neighbours_.showIngredient) {
            neighbours_.showIngredient(item);
        }
        return;
    }
    const std::int64_t from = loadedId_;
    if (loadRecipe(item)) {
        drillDown_.push_back(from);
        emit stackChanged();
    }
}

bool RecipeEditorRules::back() {
    if (drillDown_.empty()) {
        return false;
    }
    if (!loadRecipe(drillDown_.back())) {
        return false;
    }
    drillDown_.pop_back();
    emit stackChanged();
    return true;
}

// ------------------------------------------------------------------ serving panel

double RecipeEditorRules::servings() const {
    return loadedId_ != 0 && !recipes_->eof() ? recipes_->number("servings") : 0.0;
}

int RecipeEditorRules::prodType() const {
    return loadedId_ != 0 && !recipes_->eof() ? static_cast<int>(recipes_->integer("prodtype")) : 0;
}

QString RecipeEditorRules::servText() const {
    return loadedId_ != 0 && !recipes_->eof() ? withoutTrailingBlanks(recipes_->text("servtext"))
                                           : QString();
}

template <typename V>
void RecipeEditorRules::setServingField(const char* field, V value) {
    if (!positionRecipe()) {
        return;
    }
    if (auto status = recipes_->replace(field, data::Value(value)); !status) {
        return fail(status.error(), "serving panel");
    }
    if (notifier_ != nullptr) {
        notifier_->announceRowChanged(QString::fromStdString(recipes_->alias()), recipes_->recno());
    }
    emit servingChanged();
}

void RecipeEditorRules::setServings(double value) {
    if (loadedId_ != 0 && servings() != value) {
        setServingField("servings", value);
    }
}

void RecipeEditorRules::setProdType(int value) {
    if (loadedId_ != 0 && prodType() != value) {
        setServingField("prodtype", static_cast<double>(value));
    }
}

void RecipeEditorRules::setServText(const QString& value) {
    if (loadedId_ != 0 && servText() != withoutTrailingBlanks(value)) {
        setServingField("servtext", value.toStdString());
    }
}

}  // namespace almanor::recipes
