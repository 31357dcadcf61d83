/*
 * Keeps the data of a calculation in maps and answers the CalcDataSource queries from them.
 * Ingredient and recipe rows own their strings, and the record handed to callers is refreshed from
 * those strings after each change. Stored lines and allergen links live apart from the rows they
 * refer to, so a lookup may meet an item that does not exist. The editor line set is a separate
 * copy: loadEditorLines fills it from the stored lines, and later changes to those do not reach
 * it.
 */
#include "calc/memory_data_source.h"

#include <algorithm>
#include <stdexcept>

namespace almanor::calc {

namespace {

std::size_t fieldIndex(std::string_view field) {
    const int position = data::nutrientPosition(field);
    // The check must come before the cast, which would turn a negative position into an index far
    // outside the values array.
    if (position < 0) {
        throw std::invalid_argument("not a nutrient field: " + std::string(field));
    }
    return static_cast<std::size_t>(position);
}

}  // namespace

void MemoryDataSource::IngredientRow::refreshRecord() {
    // Assigning to a string can move its characters, which leaves a view of the old text dangling.
    // Every change to a row's strings must therefore be followed by this call.
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        record.values[i] = values[i];
    }
    record.name = name;
    record.shortdec = shortdec;
    record.fulldec = fulldec;
}

void MemoryDataSource::RecipeRow::refreshRecord() {
    record.name = name;
    record.shortdec = shortdec;
    record.fulldec = fulldec;
}

MemoryDataSource::MemoryDataSource() {
    for (const auto& field : data::kNutrientFields) {
        captions_.emplace(std::string(field.name), std::string(field.caption));
        // A field without a unit gets no entry, the same state that setUnit leaves for a blank
        // unit.
        if (!field.unit.empty()) {
            units_.emplace(std::string(field.name), std::string(field.unit));
        }
    }
}

void MemoryDataSource::addIngredient(std::int64_t id, std::string_view name,
                                     std::initializer_list<FieldValue> values,
                                     std::string_view shortdec, std::string_view fulldec) {
    auto row = std::make_unique<IngredientRow>();
    for (const auto& [field, text] : values) {
        // fieldIndex throws before the new row reaches the map, so a bad field name leaves an
        // existing ingredient as it was. A field given twice keeps its last text.
        row->values[fieldIndex(field)] = std::string(text);
    }
    row->name = std::string(name);
    row->shortdec = std::string(shortdec);
    row->fulldec = std::string(fulldec);
    row->refreshRecord();
    // Replacing an ingredient destroys its old row, so a record pointer obtained from ingredient()
    // earlier is no longer valid. removeIngredient has the same effect.
    ingredients_[id] = std::move(row);
}

void MemoryDataSource::setIngredientValue(std::int64_t id, std::string_view field,
                                          std::string_view text) {
    auto it = ingredients_.find(id);
    if (it == ingredients_.end()) {
        throw std::invalid_argument("no ingredient " + std::to_string(id));
    }
    it->second->values[fieldIndex(field)] = std::string(text);
    it->second->refreshRecord();
}

void MemoryDataSource::removeIngredient(std::int64_t id) {
    ingredients_.erase(id);
}

void MemoryDataSource::addRecipe(std::int64_t id, std::string_view name, std::string_view shortdec,
                                 std::string_view fulldec) {
    auto row = std::make_unique<RecipeRow>();
    row->name = std::string(name);
    row->shortdec = std::string(shortdec);
    row->fulldec = std::string(fulldec);
    row->refreshRecord();
    recipes_[id] = std::move(row);
}

void MemoryDataSource::removeRecipe(std::int64_t id) {
    recipes_.erase(id);
}

void MemoryDataSource::addRecipeLine(RecipeLine line) {
    lines_[line.recipeid].push_back(std::move(line));
}

void MemoryDataSource::addAllergen(std::int64_t id, std::string_view name) {
    allergens_[id] = std::string(name);
}

void MemoryDataSource::linkAllergen(std::int64_t allergenId, std::int64_t itemId,
                                    bool itemIsRecipe) {
    // linkKey keeps ingredients and recipes with the same id apart: item 7 is stored under 14 as
    // an ingredient and under 15 as a recipe. Repeated links are kept.
    links_[linkKey(itemId, itemIsRecipe)].push_back(allergenId);
}

void MemoryDataSource::setUnit(std::string_view field, std::string_view unit) {
    const std::size_t first = unit.find_first_not_of(' ');
    // A text of blanks has no first character to cut from, and substr would throw on npos, hence
    // the separate case. " mg " has first 1 and last 2, so two characters are kept.
    unit = first == std::string_view::npos
               ? std::string_view()
               : unit.substr(first, unit.find_last_not_of(' ') - first + 1);
    if (unit.empty()) {
        units_.erase(std::string(field));
    } else {
        units_[std::string(field)] = std::string(unit);
    }
}

void MemoryDataSource::setCaption(std::string_view field, std::string_view caption) {
    captions_[std::string(field)] = std::string(caption);
}

void MemoryDataSource::loadEditorLines(std::int64_t recipeId) {
    // Cleared before the lookup, so a recipe without stored lines leaves an empty set and not the
    // previous recipe's lines.
    editorLines_.clear();
    auto it = lines_.find(recipeId);
    if (it == lines_.end()) {
        return;
    }
    for (const RecipeLine& line : it->second) {
        if (line.deleted) {
            continue;
        }
        RecipeLine copy = line;
        if (line.itemisrecipe) {
            const auto r = recipes_.find(line.itemid);
            if (r == recipes_.end()) {
                continue;
            }
            copy.name = r->second->name;
        } else {
            const auto i = ingredients_.find(line.itemid);
            if (i == ingredients_.end()) {
                continue;
            }
            copy.name = i->second->name;
        }
        editorLines_.push_back(std::move(copy));
    }
    // Lines that share an id keep their record order.
    std::stable_sort(editorLines_.begin(), editorLines_.end(),
                     [](const RecipeLine& a, const RecipeLine& b) { return a.id < b.id; });
}

void MemoryDataSource::editorLines(std::vector<RecipeLine>& out) {
    out = editorLines_;
}

void MemoryDataSource::recipeLines(std::int64_t recipeId, std::vector<RecipeLine>& out) {
    out.clear();
    auto it = lines_.find(recipeId);
    if (it == lines_.end()) {
        return;
    }
    // Unlike loadEditorLines, this keeps record order and does not look up the items, so lines
    // with a missing item are passed on.
    for (const RecipeLine& line : it->second) {
        if (!line.deleted) {
            out.push_back(line);
        }
    }
}

const IngredientRecord* MemoryDataSource::ingredient(std::int64_t id) {
    auto it = ingredients_.find(id);
    return it == ingredients_.end() ? nullptr : &it->second->record;
}

const RecipeRecord* MemoryDataSource::recipeRow(std::int64_t id) {
    auto it = recipes_.find(id);
    return it == recipes_.end() ? nullptr : &it->second->record;
}

void MemoryDataSource::allergenLinks(std::int64_t itemId, bool itemIsRecipe,
                                     std::vector<std::int64_t>& out) {
    auto it = links_.find(linkKey(itemId, itemIsRecipe));
    if (it != links_.end()) {
        // Appends without clearing, so a caller can gather the links of several items in one
        // vector; recipeLines, by contrast, empties its output first.
        out.insert(out.end(), it->second.begin(), it->second.end());
    }
}

std::optional<std::string> MemoryDataSource::allergenName(std::int64_t id) {
    auto it = allergens_.find(id);
    if (it == allergens_.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::string MemoryDataSource::unitText(std::string_view fieldName) {
    auto it = units_.find(fieldName);
    return it == units_.end() ? std::string() : it->second;
}

std::string MemoryDataSource::fieldCaption(std::string_view fieldName) {
    auto it = captions_.find(fieldName);
    return it == captions_.end() ? std::string() : it->second;
}

}  // namespace almanor::calc
