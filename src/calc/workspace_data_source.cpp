#include "calc/workspace_data_source.h"

#include "data/cursorguard.h"
#include "data/schema.h"
#include "data/text.h"

namespace almanor::calc {

using data::Buffering;
using data::CursorOptions;
using data::Value;

namespace {

constexpr const char* kAliases[] = {"NutriSource", "RecipeList",    "CalcRecipes",
                                    "CalcLinks",   "CalcAllergens", "CalcUnits"};

std::string_view textOf(const Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    return {};
}

}  // namespace

WorkspaceDataSource::WorkspaceDataSource(data::Workspace& workspace, std::string editorAlias)
    : workspace_(workspace), editorAlias_(std::move(editorAlias)) {}

WorkspaceDataSource::~WorkspaceDataSource() {
    for (const char* alias : kAliases) {
        workspace_.close(alias);
    }
}

data::Result<std::unique_ptr<WorkspaceDataSource>> WorkspaceDataSource::open(
    data::Workspace& workspace, std::string editorAlias) {
    std::unique_ptr<WorkspaceDataSource> source(
        new WorkspaceDataSource(workspace, std::move(editorAlias)));
    ALMANOR_TRY(source->openCursors());
    auto mark = workspace.database().connection().changeMark();
    if (!mark) {
        return mark.error();
    }
    source->seenChanges_ = *mark;
    return source;
}

data::Status WorkspaceDataSource::openCursors() {
    // Read-only use: no buffering, so nothing here can ever hold changes.
    auto use = [&](const char* table, const char* alias, const char* order,
                   data::Cursor*& cursor) -> data::Status {
        auto opened = workspace_.use(table, alias, CursorOptions{false, Buffering::None, order});
        if (!opened) {
            return opened.error();
        }
        cursor = *opened;
        return {};
    };
    ALMANOR_TRY(use("nutridat", kAliases[0], "id", ingredients_));
    ALMANOR_TRY(use("recipelist", kAliases[1], "recipeid", lines_));
    ALMANOR_TRY(use("recipegroup", kAliases[2], "id", recipes_));
    ALMANOR_TRY(use("alookup", kAliases[3], "itemid", links_));
    ALMANOR_TRY(use("allergens", kAliases[4], "id", allergens_));
    ALMANOR_TRY(use("nlookup", kAliases[5], "acro", units_));
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        valueColumns_[i] = ingredients_->fieldIndex(data::kNutrientFields[i].name);
    }
    nameColumn_ = ingredients_->fieldIndex("name");
    shortdecColumn_ = ingredients_->fieldIndex("shortdec");
    fulldecColumn_ = ingredients_->fieldIndex("fulldec");
    return {};
}

data::Status WorkspaceDataSource::refresh() {
    auto mark = workspace_.database().connection().changeMark();
    if (!mark) {
        return mark.error();
    }
    if (*mark == seenChanges_) {
        return {};
    }
    for (data::Cursor* cursor : {ingredients_, lines_, recipes_, links_, allergens_, units_}) {
        ALMANOR_TRY(cursor->requery());
    }
    seenChanges_ = *mark;
    return {};
}

void WorkspaceDataSource::editorLines(std::vector<RecipeLine>& out) {
    out.clear();
    data::Cursor* editor = workspace_.cursor(editorAlias_);
    if (editor == nullptr) {
        return;
    }
    // The line set in record order (stored lines by ascending id, lines added
    // since loading after them), deleted lines included with their mark. The
    // editor's cursor is left as it was.
    const data::CursorGuard keep(*editor, data::CursorGuard::Restore::PointerOrderAndDeleted);
    editor->setShowDeleted(true);
    (void)editor->setOrder("");
    for (bool more = editor->goTop(); more; more = editor->skip()) {
        RecipeLine line;
        line.id = editor->integer("id");
        line.recipeid = editor->integer("recipeid");
        line.quan = quantityFromStored(editor->number("quan"));
        line.portion = editor->logical("portion");
        line.itemid = editor->integer("itemid");
        line.itemisrecipe = editor->logical("itemisrecipe");
        line.expandthis = editor->logical("expandthis");
        line.name = editor->text("name");
        line.deleted = editor->deleted();
        out.push_back(std::move(line));
    }
}

void WorkspaceDataSource::recipeLines(std::int64_t recipeId, std::vector<RecipeLine>& out) {
    out.clear();
    if (!lines_->seek(Value(recipeId))) {
        return;
    }
    do {
        if (lines_->integer("recipeid") != recipeId) {
            break;
        }
        RecipeLine line;
        line.id = lines_->integer("id");
        line.recipeid = recipeId;
        line.quan = quantityFromStored(lines_->number("quan"));
        line.portion = lines_->logical("portion");
        line.itemid = lines_->integer("itemid");
        line.itemisrecipe = lines_->logical("itemisrecipe");
        line.expandthis = lines_->logical("expandthis");
        out.push_back(std::move(line));
    } while (lines_->skip());
}

const IngredientRecord* WorkspaceDataSource::ingredient(std::int64_t id) {
    if (!ingredients_->seek(Value(id))) {
        return nullptr;
    }
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        ingredient_.values[i] = valueColumns_[i] >= 0
                                    ? textOf(ingredients_->value(valueColumns_[i]))
                                    : std::string_view();
    }
    ingredient_.name = textOf(ingredients_->value(nameColumn_));
    ingredient_.shortdec = textOf(ingredients_->value(shortdecColumn_));
    ingredient_.fulldec = textOf(ingredients_->value(fulldecColumn_));
    return &ingredient_;
}

const RecipeRecord* WorkspaceDataSource::recipeRow(std::int64_t id) {
    if (!recipes_->seek(Value(id))) {
        return nullptr;
    }
    recipe_.name = textOf(recipes_->value("name"));
    recipe_.shortdec = textOf(recipes_->value("shortdec"));
    recipe_.fulldec = textOf(recipes_->value("fulldec"));
    return &recipe_;
}

void WorkspaceDataSource::allergenLinks(std::int64_t itemId, bool itemIsRecipe,
                                        std::vector<std::int64_t>& out) {
    if (!links_->seek(Value(itemId))) {
        return;
    }
    do {
        if (links_->integer("itemid") != itemId) {
            break;
        }
        if (links_->logical("itemisrecipe") == itemIsRecipe) {
            out.push_back(links_->integer("allergen"));
        }
    } while (links_->skip());
}

std::optional<std::string> WorkspaceDataSource::allergenName(std::int64_t id) {
    if (!allergens_->seek(Value(id))) {
        return std::nullopt;
    }
    return allergens_->text("name");
}

std::string WorkspaceDataSource::unitText(std::string_view fieldName) {
    if (!units_->seek(Value(std::string(fieldName)))) {
        return {};
    }
    return std::string(data::trimBlanks(units_->text("unit")));
}

std::string WorkspaceDataSource::fieldCaption(std::string_view fieldName) {
    return workspace_.database().fieldCaption("nutridat", fieldName);
}

}  // namespace almanor::calc
