/*
 * Keeps track of one row of the ingredients cursor as the food shown, and decides what may be
 * typed into it, what is derived from it and when it is stored. Loading leaves the old food first,
 * then binds the new row by id, or by record number when it has no id. Later access goes through
 * foodRecno, which finds the row again. Entries stay pending in the row, with the energy and
 * phytosterol texts that follow from them, until storeOrRevert writes or discards them. Because
 * the tree changes the same rows, its pending changes are held apart there.
 */
#include "ingredients/ingredienteditorrules.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <variant>

#include "calc/recipe.h"
#include "calc/value_text.h"
#include "data/cursorguard.h"
#include "data/database.h"
#include "data/nutrients.h"
#include "ingredients/edittexts.h"
#include "ingredients/food_allergens.h"
#include "ingredients/ingredienttreerules.h"
#include "ui/errorreport.h"
#include "ui/interaction.h"

namespace almanor::ingredients {

namespace {

// NewChanged has to count too, or values typed into a new row would pass for untouched.
bool changed(data::FieldState state) {
    return state == data::FieldState::Changed || state == data::FieldState::NewChanged;
}

}  // namespace

QString callerName(EditorMode mode) {
    switch (mode) {
        case EditorMode::Ingredient:
            return QStringLiteral("AMDATATREE");
        case EditorMode::Reference:
            return QStringLiteral("MWDATATREE");
        case EditorMode::Recipe:
            return QStringLiteral("RECIPEEDIT");
    }
    return {};
}

IngredientEditorRules::IngredientEditorRules(data::Workspace& workspace, EditorMode mode,
                                             TreeNodes* nodes, Neighbours neighbours)
    : workspace_(workspace), mode_(mode), nodes_(nodes), neighbours_(std::move(neighbours)) {
    cursor_ = workspace_.cursor(kIngredients);
    if (cursor_ == nullptr) {
        app::fatalError(1, QStringLiteral("no nutridat cursor in the editor's workspace"), 0,
                        QStringLiteral("IngredientEditor"));
        return;
    }
    // Keeps the order of kNutrientFields, with a negative index for a field the cursor lacks.
    // rowTexts depends on the positions: the calculations get a plain list of texts and know each
    // value by its place.
    nutrientIndex_.reserve(data::kNutrientFields.size());
    for (const data::NutrientField& field : data::kNutrientFields) {
        nutrientIndex_.push_back(cursor_->fieldIndex(field.name));
    }
    for (std::size_t i = 0; i < cursor_->fields().size(); ++i) {
        fieldByName_.emplace(cursor_->fields()[i].name, static_cast<int>(i));
    }
    // One flag per cursor field, telling the editor's values from fields such as the name or the
    // picture. storeOrRevert uses it to decide which pending changes are its own.
    isEditorField_.assign(cursor_->fields().size(), false);
    for (int index : nutrientIndex_) {
        if (index >= 0) {
            isEditorField_[static_cast<std::size_t>(index)] = true;
        }
    }
    idField_ = cursor_->fieldIndex("id");
    imageField_ = cursor_->fieldIndex("image");
    nameField_ = cursor_->fieldIndex("name");
}

void IngredientEditorRules::fail(const data::Error& error, const char* method) const {
    // An engine code is passed on as it is. Without one the error's own code is raised by one, so
    // that code 0 is reported as 1.
    app::fatalError(error.engineCode != 0 ? error.engineCode : static_cast<int>(error.code) + 1,
                    QString::fromStdString(error.describe()), 0,
                    QStringLiteral("IngredientEditor.") + QLatin1String(method));
}

app::Interaction& IngredientEditorRules::ui() const {
    return neighbours_.interaction != nullptr ? *neighbours_.interaction : app::ui();
}

int IngredientEditorRules::fieldIndex(std::string_view field) const {
    if (cursor_ == nullptr) {
        return -1;
    }
    const auto it = fieldByName_.find(field);
    // A name not in the map as written goes to the cursor's own lookup.
    return it != fieldByName_.end() ? it->second : cursor_->fieldIndex(field);
}

bool IngredientEditorRules::editorField(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < isEditorField_.size() &&
           isEditorField_[static_cast<std::size_t>(index)];
}

// ------------------------------------------------------------------ the row

std::optional<std::int64_t> IngredientEditorRules::foodRecno() const {
    if (!loaded_ || cursor_ == nullptr) {
        return std::nullopt;
    }
    // A row without an id can be found only by its number, so there is nothing to search for once
    // that row is gone.
    if (byRecno_) {
        return cursor_->row(recno_) ? std::optional<std::int64_t>(recno_) : std::nullopt;
    }
    // The row where it was found last, if it still holds the food; else a
    // look through every row, deleted ones too.
    if (recno_ != 0) {
        if (auto row = cursor_->row(recno_);
            row && data::valueInteger(row->value(idField_)) == id_) {
            return recno_;
        }
    }
    // On the `id` tag a seek finds it; the pointer goes back at once.
    if (cursor_->order() == "id") {
        data::CursorGuard keep(*cursor_);
        // A seek that finds nothing is not the end: the walk below also covers rows the seek may
        // not see. recno_ is set before the guard moves the pointer back.
        if (cursor_->seek(data::Value(id_))) {
            recno_ = cursor_->recno();
            return recno_;
        }
    }
    // Deleted rows are hidden from visibleRecords: walk every record number
    // the cursor has, stored ones from 1 and new ones from -1.
    data::CursorGuard keep(*cursor_, data::CursorGuard::Restore::PointerOrderAndDeleted);
    cursor_->setShowDeleted(true);
    std::optional<std::int64_t> found;
    for (bool more = cursor_->goTop(); more && !cursor_->eof(); more = cursor_->skip()) {
        if (cursor_->integer("id") == id_) {
            found = cursor_->recno();
            break;
        }
    }
    // Remembers the number, so the next call can check that one row instead of walking again.
    if (found) {
        recno_ = *found;
    }
    return found;
}

std::optional<data::RowView> IngredientEditorRules::foodRow() const {
    const auto recno = foodRecno();
    if (!recno) {
        return std::nullopt;
    }
    // A tree reads its rows with the names only: the food's values are
    // read when it is shown.
    if (!cursor_->isWhole(*recno)) {
        if (auto status = cursor_->readWhole(*recno); !status) {
            fail(status.error(), "loadrecord");
            return std::nullopt;
        }
    }
    return cursor_->row(*recno);
}

bool IngredientEditorRules::isFoodRow(std::int64_t recno) const {
    const auto own = foodRecno();
    return own && *own == recno;
}

// foodRecno also finds rows marked deleted, so having a row is not enough to call the food
// present.
bool IngredientEditorRules::foodPresent() const {
    const auto row = foodRow();
    return row && !row->deleted();
}

// Gives one text per nutrient, in the order of nutrientIndex_; a missing field or row leaves an
// empty text. Strings are viewed where they lie in the row, other values are converted into
// `kept`. The caller must keep `kept` alive while it uses the views, and use them before the row
// changes.
std::vector<std::string_view> IngredientEditorRules::rowTexts(
    std::vector<std::string>& kept) const {
    std::vector<std::string_view> texts(nutrientIndex_.size());
    const auto row = foodRow();
    if (!row) {
        return texts;
    }
    kept.reserve(nutrientIndex_.size());  // the views into it stay valid
    for (std::size_t i = 0; i < nutrientIndex_.size(); ++i) {
        if (nutrientIndex_[i] < 0) {
            continue;
        }
        const data::Value& value = row->value(nutrientIndex_[i]);
        if (const auto* text = std::get_if<std::string>(&value)) {
            texts[i] = *text;
        } else {
            texts[i] = kept.emplace_back(data::valueText(value));
        }
    }
    return texts;
}

QString IngredientEditorRules::value(std::string_view field) const {
    const int index = fieldIndex(field);
    // A field the cursor does not know skips the row lookup and, like a food without a row, gives
    // an empty text.
    const auto row = index >= 0 ? foodRow() : std::nullopt;
    if (!row) {
        return {};
    }
    QString text = QString::fromStdString(data::valueText(row->value(index)));
    // Fixed-width fields keep trailing blanks; the box shows the value.
    while (text.endsWith(QLatin1Char(' '))) {
        text.chop(1);
    }
    return text;
}

QString IngredientEditorRules::fieldCaption(std::string_view field) const {
    return QString::fromStdString(workspace_.database().fieldCaption("nutridat", field));
}

QString IngredientEditorRules::fieldUnit(std::string_view field) const {
    const data::TableDef* table = workspace_.database().table("nutridat");
    const data::FieldDef* def = table != nullptr ? table->field(field) : nullptr;
    if (def == nullptr) {
        return {};
    }
    static constexpr std::string_view kUnit = "UNIT=";
    // The unit is taken from the field's comment, up to a semicolon or line end. With "UNIT=mg;x"
    // the mark is at 0, the rest is "mg;x", the semicolon is at 2 and "mg" remains.
    const std::size_t at = def->comment.find(kUnit);
    if (at == std::string::npos) {
        return {};
    }
    std::string unit = def->comment.substr(at + kUnit.size());
    const std::size_t end = unit.find_first_of(";\r\n");
    if (end != std::string::npos) {
        unit.resize(end);
    }
    return QString::fromStdString(unit).trimmed();
}

int IngredientEditorRules::fieldWidth(std::string_view field) const {
    const int index = fieldIndex(field);
    if (index < 0) {
        return data::kNutrientValueWidth;
    }
    const int width = cursor_->fields()[static_cast<std::size_t>(index)].width;
    // kNutrientValueWidth is the least width given, also for a field the cursor does not know.
    return std::max(width, data::kNutrientValueWidth);
}

bool IngredientEditorRules::valuesChanged() const {
    const auto row = foodRow();
    // An unchanged row is ruled out before the cursor has to move. After that only the editor's
    // values count: a row with nothing but a new name pending gives false.
    if (!row || row->state() == data::RowState::Unchanged) {
        return false;
    }
    data::CursorGuard keep(*cursor_);
    if (!cursor_->goRecord(*foodRecno())) {
        return false;
    }
    for (int index : nutrientIndex_) {
        if (index >= 0 && changed(cursor_->fieldState(index))) {
            return true;
        }
    }
    return false;
}

void IngredientEditorRules::announce() const {
    if (notifier_ == nullptr) {
        return;
    }
    if (const auto recno = foodRecno()) {
        notifier_->announceRowChanged(QString::fromStdString(cursor_->alias()), *recno);
    }
}

// ------------------------------------------------------------------ entries

IngredientEditorRules::Entry IngredientEditorRules::check(std::string_view field,
                                                          const QString& text) const {
    const std::string caption = workspace_.database().fieldCaption("nutridat", field);
    // Checks the text without touching the row. The caption goes along for the message, and the
    // width limits what the text may take up.
    const calc::NutriValueCheck result = calc::checkNutriValue(
        text.toStdString(), caption, static_cast<std::size_t>(fieldWidth(field)));
    Entry entry;
    entry.accepted = result.accepted;
    entry.text = QString::fromStdString(result.text);
    // The box shows the value; the fixed-width field pads it anyway.
    while (entry.text.endsWith(QLatin1Char(' '))) {
        entry.text.chop(1);
    }
    entry.message = QString::fromStdString(result.message);
    return entry;
}

// Checks the text, writes it to the row as a pending change and brings the derived fields into
// line. The caller gets back the text as checked, which may differ from what was typed. Nothing is
// stored here; that is left to storeOrRevert or the tree.
IngredientEditorRules::Entry IngredientEditorRules::enter(std::string_view field,
                                                          const QString& text) {
    Entry entry = check(field, text);
    if (!entry.accepted) {
        return entry;
    }
    // Comes after the check, so a read-only editor still returns the checked text, but not as
    // accepted.
    if (justRead()) {
        entry.accepted = false;
        return entry;
    }
    const auto recno = foodRecno();
    if (!recno) {
        return entry;
    }
    // Both sides have lost their trailing blanks, so leaving a box with the same value does not
    // mark the row as changed.
    if (value(field) != entry.text) {
        data::CursorGuard keep(*cursor_);
        if (!cursor_->goRecord(*recno)) {
            return entry;
        }
        if (auto status = cursor_->replace(field, data::Value(entry.text.toStdString())); !status) {
            fail(status.error(), "enter");
            entry.accepted = false;
            return entry;
        }
        // The derived texts follow at once, so that whichever save stores
        // the row (this editor's or the tree's) stores them matching.
        computeEnergy();
        const std::pair<const char*, QString> derived[] = {
            {"kj", kj_}, {"kcals", kcals_}, {"totalphyto", totalPhytosterols()}};
        for (const auto& [name, shown] : derived) {
            // A derived text that already matches is not written again, which keeps its field from
            // being marked as changed for nothing.
            if (value(name) == shown) {
                continue;
            }
            if (auto status = cursor_->replace(name, data::Value(shown.toStdString())); !status) {
                fail(status.error(), "enter");
                entry.accepted = false;
                return entry;
            }
        }
    }
    computeEnergy();
    announce();
    return entry;
}

// ------------------------------------------------------------------ derived values

void IngredientEditorRules::computeEnergy() {
    // Refreshes the cached kj_ and kcals_ from the row as it stands, pending entries included. It
    // has to run after every change of food or value, as the cached texts do not follow by
    // themselves.
    std::vector<std::string> kept;
    const std::vector<std::string_view> texts = rowTexts(kept);
    const calc::EnergyTexts energy = calc::energyTexts(std::span<const std::string_view>(texts));
    kj_ = QString::fromStdString(energy.kj);
    kcals_ = QString::fromStdString(energy.kcal);
}

calc::EnergyTexts IngredientEditorRules::labelEnergy() const {
    std::vector<std::string> kept;
    const std::vector<std::string_view> texts = rowTexts(kept);
    return calc::calcLabelValues(std::span<const std::string_view>(texts));
}

QString IngredientEditorRules::totalPhytosterols() const {
    std::vector<std::string> kept;
    const std::vector<std::string_view> texts = rowTexts(kept);
    return QString::fromStdString(
        calc::calcTotalPhytosterols(std::span<const std::string_view>(texts)));
}

QString IngredientEditorRules::foodAllergens() const {
    // A recipe's allergens come with showRecipe instead, and a row without an id has no links to
    // look up.
    if (id_ == 0 || mode_ == EditorMode::Recipe) {
        return {};
    }
    return foodAllergenNames(workspace_, id_,
                             [this](const data::Error& error) { fail(error, "getallergens"); });
}

QString IngredientEditorRules::allergenText() const {
    switch (mode_) {
        case EditorMode::Recipe:
            return recipeAllergens_;
        case EditorMode::Ingredient:
            return foodAllergens();
        case EditorMode::Reference:
            break;
    }
    return {};
}

// ------------------------------------------------------------------ loading

void IngredientEditorRules::bindCurrentRow() {
    // Everything is reset first, so that a cursor at its end leaves the editor with no food
    // instead of the previous one.
    loaded_ = false;
    id_ = 0;
    recno_ = 0;
    byRecno_ = false;
    if (cursor_ == nullptr || cursor_->eof()) {
        return;
    }
    recno_ = cursor_->recno();
    id_ = idField_ >= 0 ? cursor_->integer("id") : 0;
    // Without an id, the record number becomes the row's identity.
    byRecno_ = id_ == 0;
    loaded_ = true;
}

// Leaves the food shown, then binds the one for the node. False means the old food could not be
// left and nothing has changed over. A node whose ingredient has no row still gives true, with the
// caption set and no food loaded.
bool IngredientEditorRules::loadFood(const QString& nodeKey, const QString& name) {
    // A food whose store failed stays shown, with its changes pending, so
    // that row, node and caption stay one food's and the user can try again.
    if (!leaveFood()) {
        return false;
    }
    // The food to show: the node's ingredient, else the cursor's row.
    if (nodeKey.startsWith(QLatin1Char('I'))) {
        const std::int64_t id = IngredientTreeRules::keyId(nodeKey);
        loaded_ = true;
        byRecno_ = false;
        id_ = id;
        // The caller has usually positioned the cursor on it.
        recno_ = !cursor_->eof() && cursor_->integer("id") == id ? cursor_->recno() : 0;
        if (!foodRecno()) {
            loaded_ = false;
            id_ = 0;
        }
    } else {
        bindCurrentRow();
    }
    node_ = nodeKey;
    computeEnergy();
    setCaptionName(name);
    return true;
}

// Drops the food without storing or asking, unlike leaveFood. Pending entries stay in the row.
void IngredientEditorRules::forget() {
    node_.clear();
    loaded_ = false;
    id_ = 0;
    recno_ = 0;
}

// False only when storeOrRevert fails, and then node_ is kept so the food can be tried again.
// Success clears the node but not loaded_, so the row stays bound until another is loaded or
// forget is called.
bool IngredientEditorRules::leaveFood(bool force) {
    if (justRead()) {
        node_.clear();
        return true;
    }
    if (!loaded_) {
        return true;
    }
    if (!storeOrRevert(force)) {
        return false;
    }
    node_.clear();
    return true;
}

bool IngredientEditorRules::storeNow() {
    // False here means there was nothing that could be stored, not that a write failed.
    if (justRead() || !loaded_) {
        return false;
    }
    if (!storeOrRevert(true)) {
        return false;
    }
    if (neighbours_.suggestUpdate) {
        // Called with 0 after each success, even when no value had changed; storeOrRevert makes
        // its own call with the food's id when it writes.
        neighbours_.suggestUpdate(0);
    }
    return true;
}

// Settles the editor's pending values: sets other fields' changes aside, asks if need be, writes
// or reverts, then puts those changes back. True means the food may be left, whether stored,
// reverted or untouched.
bool IngredientEditorRules::storeOrRevert(bool force) {
    const auto recno = foodRecno();
    if (!recno) {
        return true;  // the row went (a reverted new row): nothing to store
    }
    data::CursorGuard keep(*cursor_);
    if (!cursor_->goRecord(*recno)) {
        return true;
    }
    // A food the tree has marked deleted, or added and not saved yet, is the
    // tree's to store or discard, with every value typed into it.
    if (cursor_->deleted() || cursor_->rowState() == data::RowState::New) {
        return true;
    }
    if (!valuesChanged()) {
        return true;
    }
    // Every pending change that is not one of the editor's values (name,
    // declarations, group, picture, ...) is held aside, so that neither the
    // store nor the revert below touches it.
    std::vector<Held> held;
    for (std::size_t i = 0; i < cursor_->fields().size(); ++i) {
        const int index = static_cast<int>(i);
        if (editorField(index) || !changed(cursor_->fieldState(index))) {
            continue;
        }
        // The pending value is saved before the old one overwrites it. If a name went from "Flour"
        // to "Rye flour" while prot was edited too, "Rye flour" is held and the row says "Flour"
        // during the store; putBack then makes "Rye flour" pending again.
        held.push_back({index, cursor_->value(index)});
        if (auto status = cursor_->replace(index, cursor_->oldValue(cursor_->fields()[i].name));
            !status) {
            fail(status.error(), "unloadrecord");
            return false;
        }
    }
    // The node shows the picture the row has now.
    auto showImage = [this]() {
        if (nodes_ != nullptr && !node_.isEmpty() && imageField_ >= 0) {
            nodes_->setImage(node_, static_cast<int>(cursor_->integer("image")));
        }
    };
    // Goes on after a failed field, so that one error does not cost the other held changes.
    auto putBack = [this, &held]() {
        for (const Held& h : held) {
            if (auto status = cursor_->replace(h.field, h.value); !status) {
                fail(status.error(), "unloadrecord");
            }
        }
    };

    app::Answer answer = app::Answer::No;
    // Tested before `force`: after a fatal error the values are reverted without a question, even
    // when a store was demanded.
    if (neighbours_.hadFatalError && neighbours_.hadFatalError()) {
        answer = app::Answer::No;
    } else if (force) {
        answer = app::Answer::Yes;
    } else {
        answer = ui().ask({app::MessageIcon::Question, app::MessageButtons::YesNo,
                           texts::updateTitle(), texts::saveChangesTo() + caption_});
    }

    if (answer == app::Answer::Yes) {
        // A pending picture has been set aside above, so this looks at the old one. An edited
        // reference food gets its own picture, which showImage then passes on to the tree's node.
        const bool reference = imageField_ >= 0 && cursor_->integer("image") == kImageReferenceFood;
        std::vector<std::pair<std::string, data::Value>> derived;
        if (reference) {
            derived.emplace_back("image", data::Value(double{kImageReferenceEdited}));
        }
        // The derived texts are computed again from the row right before the write, so the stored
        // row agrees with its values even if something other than enter changed them.
        computeEnergy();
        derived.emplace_back("kj", data::Value(kj_.toStdString()));
        derived.emplace_back("kcals", data::Value(kcals_.toStdString()));
        derived.emplace_back("totalphyto", data::Value(totalPhytosterols().toStdString()));
        for (const auto& [field, value] : derived) {
            if (auto status = cursor_->replace(field, value); !status) {
                fail(status.error(), "unloadrecord");
                return false;
            }
        }
        // On failure the typed values stay pending and the held ones return, so the false result
        // lets the caller keep the food shown for another try.
        if (auto status = cursor_->tableUpdate(false, true); !status) {
            ui().beep();
            ui().warning(texts::updateTitle(), texts::writeFailed());
            putBack();
            showImage();
            announce();
            return false;
        }
        if (neighbours_.suggestUpdate) {
            neighbours_.suggestUpdate(id_);
        }
    } else {
        // Discards the row's pending changes. The held ones survive because they are written back
        // afterwards.
        cursor_->revert(false);
    }
    putBack();
    showImage();
    // After a revert the cached energy would still belong to the discarded values.
    computeEnergy();
    announce();
    return true;
}

// ------------------------------------------------------------------ captions

void IngredientEditorRules::setCaptionName(const QString& name) {
    captionName_ = name;
    // Only foods are given per 100 g; a recipe's caption speaks of totals. "Flour" becomes
    // "Ingredient: Flour (Per 100g)" in ingredient mode.
    switch (mode_) {
        case EditorMode::Reference:
            caption_ = texts::referenceCaption() + name + texts::per100g();
            break;
        case EditorMode::Ingredient:
            caption_ = texts::ingredientCaption() + QStringLiteral(": ") + name + texts::per100g();
            break;
        case EditorMode::Recipe:
            caption_ = texts::recipeCaption() + QStringLiteral(": ") + name;
            break;
    }
}

std::vector<std::string> IngredientEditorRules::reportValues() const {
    std::vector<std::string> kept;
    const std::vector<std::string_view> texts = rowTexts(kept);
    // Copies the texts, since the views would dangle once `kept` goes at the return.
    return {texts.begin(), texts.end()};
}

QString IngredientEditorRules::reportName() const {
    // For a recipe captionName_ holds the whole "Total values for ..." text, so the plain name has
    // to come from recipeName_.
    return mode_ == EditorMode::Recipe ? recipeName_.trimmed() : captionName_.trimmed();
}

void IngredientEditorRules::showRecipe(const calc::Recipe& recipe, const QString& recipeName) {
    showRecipe(QString::fromStdString(recipe.unquantifiedList()), recipe.totalWeight().toDouble(),
               recipeName, QString::fromStdString(recipe.allergenText()));
}

void IngredientEditorRules::showRecipe(const QString& unquantifiedList, double totalWeight,
                                       const QString& recipeName, const QString& allergens) {
    recipeName_ = recipeName;
    recipeAllergens_ = allergens;
    // The cursor must already stand on the row with the recipe's totals, as whatever row is
    // current gets bound.
    bindCurrentRow();
    computeEnergy();
    // Whole grams, halves away from zero.
    const double grams = std::round(totalWeight);
    setCaptionName(texts::totalValuesFor() + QLatin1Char(' ') +
                   QString::number(static_cast<long long>(grams)) + texts::gramsOf() +
                   QLatin1Char(' ') + recipeName.trimmed());
    // A list of nothing but blanks becomes empty, so a test for emptiness is enough; any other
    // list keeps its text untrimmed.
    unquantifiedList_ = unquantifiedList.trimmed().isEmpty() ? QString() : unquantifiedList;
}

QString IngredientEditorRules::unquantifiedCaption() const {
    return texts::unquantifiedFor() + recipeName_.trimmed();
}

}  // namespace almanor::ingredients
