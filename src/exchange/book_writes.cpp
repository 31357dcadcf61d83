/*
 * Carries out a merge plan on the tables of a data directory. writePlan counts the lines and
 * allergen links to come, reserves ids for them and for the formatting words, then runs writeAll
 * inside one transaction. writeAll goes table by table, from allergens, food groups and
 * ingredients to headings, recipes, lines, links and words, and stores the new keys last. Document
 * ids become stored ids through the plan's targetIds. The sets of replaced ingredients and
 * recipes, filled while those rows are written, decide which old lines and links are deleted.
 */
#include "exchange/book_writes.h"

#include <map>
#include <set>
#include <utility>

#include "data/cursor.h"
#include "data/keys.h"
#include "data/nutrients.h"
#include "data/workspace.h"

namespace almanor::exchange {

namespace {

using data::Cursor;
using data::Status;
using data::Value;
using Fields = std::vector<std::pair<std::string, Value>>;

// A cursor already open under the alias is used again, so a second call in the same workspace does
// not open the table twice. The prefix keeps these aliases apart from cursors opened under the
// plain table name.
data::Result<Cursor*> openTable(data::Workspace& ws, const std::string& table) {
    const std::string alias = "xchg_" + table;
    if (Cursor* open = ws.cursor(alias)) {
        return open;
    }
    return ws.use(table, alias, data::CursorOptions::unbuffered());
}

// The record numbers of a table's live rows by id.
std::map<std::int64_t, std::int64_t> recordsById(Cursor& cursor) {
    std::map<std::int64_t, std::int64_t> records;
    for (bool more = cursor.goTop(); more; more = cursor.skip()) {
        // If an id occurs twice, emplace keeps the record met first in the walk.
        records.emplace(cursor.integer("id"), cursor.recno());
    }
    return records;
}

// Writes the fields into the row of `id` (Replace) or a new row (Insert).
Status writeRow(Cursor& cursor, const std::map<std::int64_t, std::int64_t>& records, Write write,
                std::int64_t id, const Fields& fields) {
    if (write == Write::Insert) {
        Fields all = fields;
        // Callers pass the fields without the id, so one list serves both kinds of write. A
        // Replace changes just the listed fields and leaves the id and the rest of the row alone.
        all.insert(all.begin(), {"id", Value(id)});
        return data::appendRow(cursor, all);
    }
    auto it = records.find(id);
    // A row to replace that is not there ends the whole import: the error passes up through
    // writeAll and makes writePlan roll back.
    if (it == records.end() || !cursor.goRecord(it->second)) {
        return data::makeError(data::ErrorCode::NotFound, "the row " + std::to_string(id) + " of " +
                                                              cursor.baseTable() + " is gone");
    }
    for (const auto& [field, value] : fields) {
        ALMANOR_TRY(cursor.replace(field, value));
    }
    return {};
}

// Document ids are positions counted from 1, so id 3 reads targetIds[2]; 0 stays 0. Any other id
// must lie within targetIds. An entry is needed even for an item whose write is None, because a
// written row may refer to it as parent, line item or allergen.
std::int64_t mapped(const KindPlan& kind, std::int64_t docId) {
    return docId == 0 ? 0 : kind.targetIds[static_cast<std::size_t>(docId - 1)];
}

// Consecutive ids of one table, drawn before the transaction.
class IdBlock {
  public:
    static data::Result<IdBlock> draw(data::Database& db, const std::string& table,
                                      std::int64_t count) {
        IdBlock block;
        // With nothing to write no id is reserved, and take must not be called on the block.
        if (count > 0) {
            auto first = data::reserveIds(db, table, count);
            if (!first) {
                return first.error();
            }
            block.next_ = *first;
        }
        return block;
    }
    // Counts up from the first reserved id: a block of three starting at 41 gives 41, 42 and 43.
    // The block does not keep its size, so the loops that take ids must stay within the count
    // passed to draw.
    std::int64_t take() { return next_++; }

  private:
    std::int64_t next_ = 0;
};

// Works in two passes, first collecting record numbers and then deleting, so the walk never has to
// step on from a row it has just deleted.
Status deleteRows(Cursor& cursor, const std::function<bool(const Cursor&)>& which) {
    std::vector<std::int64_t> records;
    for (bool more = cursor.goTop(); more; more = cursor.skip()) {
        if (which(cursor)) {
            records.push_back(cursor.recno());
        }
    }
    for (std::int64_t recno : records) {
        cursor.goRecord(recno);
        ALMANOR_TRY(cursor.deleteRow());
    }
    return {};
}

// Returns at the first failure and leaves the undoing to writePlan. `stored` is needed just for
// comparing the formatting words; the rest comes from the document and the plan.
Status writeAll(data::Workspace& ws, const Book& doc, const Book& stored, const MergePlan& plan,
                IdBlock& lineIds, IdBlock& linkIds, IdBlock& wordIds) {
    auto allergens = openTable(ws, "allergens");
    if (!allergens) {
        return allergens.error();
    }
    auto records = recordsById(**allergens);
    for (std::size_t i = 0; i < doc.allergens.size(); ++i) {
        const auto& a = doc.allergens[i];
        if (plan.allergens.writes[i] != Write::None) {
            ALMANOR_TRY(writeRow(
                **allergens, records, plan.allergens.writes[i], plan.allergens.targetIds[i],
                {{"name", a.name}, {"mandated", a.mandated}, {"usname", a.usname}}));
        }
    }
    auto groups = openTable(ws, "foodgroups");
    if (!groups) {
        return groups.error();
    }
    records = recordsById(**groups);
    for (std::size_t i = 0; i < doc.groups.size(); ++i) {
        const auto& g = doc.groups[i];
        if (plan.groups.writes[i] != Write::None) {
            // The parent's stored id comes from the plan, not from a row, so a child group may be
            // written before its parent.
            ALMANOR_TRY(
                writeRow(**groups, records, plan.groups.writes[i], plan.groups.targetIds[i],
                         {{"parentid", static_cast<double>(mapped(plan.groups, g.parentId))},
                          {"name", g.name},
                          {"image", static_cast<double>(g.image)}}));
        }
    }
    // The allergen links of the items written: a replaced item's stored links go.
    std::set<std::int64_t> replacedIngredients, replacedRecipes;
    auto ingredients = openTable(ws, "nutridat");
    if (!ingredients) {
        return ingredients.error();
    }
    records = recordsById(**ingredients);
    for (std::size_t i = 0; i < doc.ingredients.size(); ++i) {
        const auto& item = doc.ingredients[i];
        const Write write = plan.ingredients.writes[i];
        if (write == Write::None) {
            continue;
        }
        Fields fields = {{"parentid", static_cast<double>(mapped(plan.groups, item.parentId))},
                         {"name", item.name},
                         {"image", static_cast<double>(item.image)},
                         {"expandthis", item.expand},
                         {"shortdec", item.shortdec},
                         {"fulldec", item.fulldec}};
        for (std::size_t f = 0; f < data::kNutrientFields.size(); ++f) {
            // A Replace writes empty values too, so a nutrient missing in the document clears the
            // old figure. An Insert leaves the field out, as there is no old figure to clear.
            if (write == Write::Replace || !item.values[f].empty()) {
                fields.emplace_back(std::string(data::kNutrientFields[f].name), item.values[f]);
            }
        }
        ALMANOR_TRY(writeRow(**ingredients, records, write, plan.ingredients.targetIds[i], fields));
        if (write == Write::Replace) {
            replacedIngredients.insert(plan.ingredients.targetIds[i]);
        }
    }
    auto recipeRows = openTable(ws, "recipegroup");
    if (!recipeRows) {
        return recipeRows.error();
    }
    // One map serves the headings and the recipes below, since both are rows of recipegroup.
    records = recordsById(**recipeRows);
    for (std::size_t i = 0; i < doc.headings.size(); ++i) {
        const auto& h = doc.headings[i];
        if (plan.headings.writes[i] != Write::None) {
            ALMANOR_TRY(writeRow(**recipeRows, records, plan.headings.writes[i],
                                 plan.headings.targetIds[i],
                                 {{"parentid", Value(mapped(plan.headings, h.parentId))},
                                  {"name", h.name},
                                  {"image", static_cast<double>(h.image)}}));
        }
    }
    for (std::size_t i = 0; i < doc.recipes.size(); ++i) {
        const auto& r = doc.recipes[i];
        const Write write = plan.recipes.writes[i];
        if (write == Write::None) {
            continue;
        }
        // The row's own id comes from the recipes' plan but its parent from the headings' plan,
        // because the document numbers the two separately: heading 1 and recipe 1 are different
        // items.
        ALMANOR_TRY(writeRow(**recipeRows, records, write, plan.recipes.targetIds[i],
                             {{"parentid", Value(mapped(plan.headings, r.parentId))},
                              {"name", r.name},
                              {"image", static_cast<double>(r.image)},
                              {"prefs", r.prefs},
                              {"shortdec", r.shortdec},
                              {"fulldec", r.fulldec},
                              {"servings", r.servings},
                              {"servtext", r.servtext},
                              {"prodtype", static_cast<double>(r.prodtype)}}));
        if (write == Write::Replace) {
            replacedRecipes.insert(plan.recipes.targetIds[i]);
        }
    }
    auto lines = openTable(ws, "recipelist");
    if (!lines) {
        return lines.error();
    }
    // The old lines must go before the new ones are appended. Both carry the same recipeid, so a
    // later deletion would take the new lines as well.
    if (!replacedRecipes.empty()) {
        ALMANOR_TRY(deleteRows(**lines, [&](const Cursor& row) {
            return replacedRecipes.count(row.integer("recipeid")) != 0;
        }));
    }
    for (std::size_t i = 0; i < doc.recipes.size(); ++i) {
        if (plan.recipes.writes[i] == Write::None) {
            continue;
        }
        for (const auto& line : doc.recipes[i].lines) {
            // The flag decides which plan the item id belongs to: itemId 2 reads
            // plan.recipes.targetIds[1] when it is set and plan.ingredients.targetIds[1] when it
            // is not.
            const std::int64_t item =
                mapped(line.itemIsRecipe ? plan.recipes : plan.ingredients, line.itemId);
            ALMANOR_TRY(data::appendRow(**lines, {{"id", Value(lineIds.take())},
                                                  {"recipeid", Value(plan.recipes.targetIds[i])},
                                                  {"itemid", Value(item)},
                                                  {"itemisrecipe", line.itemIsRecipe},
                                                  {"quan", line.quan},
                                                  {"portion", line.portion},
                                                  {"expandthis", line.expand}}));
        }
    }
    auto links = openTable(ws, "alookup");
    if (!links) {
        return links.error();
    }
    if (!replacedIngredients.empty() || !replacedRecipes.empty()) {
        ALMANOR_TRY(deleteRows(**links, [&](const Cursor& row) {
            // Ingredient and recipe ids come from different tables and may be equal, so the row's
            // flag has to choose the set before the id is looked up.
            const auto& replaced =
                row.logical("itemisrecipe") ? replacedRecipes : replacedIngredients;
            return replaced.count(row.integer("itemid")) != 0;
        }));
    }
    // Appends one link row for each allergen of an item. It runs after the deletion above, which
    // would otherwise remove the new links of replaced items.
    auto addLinks = [&](const std::vector<std::int64_t>& allergenIds, std::int64_t itemId,
                        bool isRecipe) -> Status {
        for (std::int64_t allergen : allergenIds) {
            ALMANOR_TRY(
                data::appendRow(**links, {{"id", Value(linkIds.take())},
                                          {"allergen", Value(mapped(plan.allergens, allergen))},
                                          {"itemid", Value(itemId)},
                                          {"itemisrecipe", isRecipe}}));
        }
        return {};
    };
    for (std::size_t i = 0; i < doc.ingredients.size(); ++i) {
        if (plan.ingredients.writes[i] != Write::None) {
            ALMANOR_TRY(
                addLinks(doc.ingredients[i].allergenIds, plan.ingredients.targetIds[i], false));
        }
    }
    for (std::size_t i = 0; i < doc.recipes.size(); ++i) {
        if (plan.recipes.writes[i] != Write::None) {
            ALMANOR_TRY(addLinks(doc.recipes[i].allergenIds, plan.recipes.targetIds[i], true));
        }
    }
    auto words = openTable(ws, "allergenlookup");
    if (!words) {
        return words.error();
    }
    // The sizes are compared first, which keeps the index valid in both lists. The comparison goes
    // by position, so the same words in another order count as different.
    bool sameWords = doc.formatting.size() == stored.formatting.size();
    for (std::size_t i = 0; sameWords && i < doc.formatting.size(); ++i) {
        const auto& a = doc.formatting[i];
        const auto& b = stored.formatting[i];
        sameWords = a.in == b.in && a.action == b.action && a.out == b.out;
    }
    // When the whole list is to be replaced but is already equal, nothing is deleted here and
    // nothing is inserted below, so the stored rows keep their ids.
    if (plan.replaceAllWords && !sameWords) {
        ALMANOR_TRY(deleteRows(**words, [](const Cursor&) { return true; }));
    }
    std::map<std::string, std::int64_t> wordRecords;
    for (bool more = (*words)->goTop(); more; more = (*words)->skip()) {
        wordRecords.emplace((*words)->text("in"), (*words)->recno());
    }
    for (std::size_t i = 0; i < doc.formatting.size(); ++i) {
        const auto& word = doc.formatting[i];
        // With replaceAllWords one answer holds for the whole list and plan.words is not read;
        // otherwise each word follows its own entry.
        const bool insert = plan.replaceAllWords ? !sameWords : plan.words[i] == Write::Insert;
        if (insert) {
            ALMANOR_TRY(data::appendRow(**words, {{"id", Value(wordIds.take())},
                                                  {"in", word.in},
                                                  {"action", static_cast<double>(word.action)},
                                                  {"out", word.out}}));
        } else if (!plan.replaceAllWords && plan.words[i] == Write::Replace) {
            auto it = wordRecords.find(word.in);
            if (it != wordRecords.end() && (*words)->goRecord(it->second)) {
                ALMANOR_TRY((*words)->replace("action", static_cast<double>(word.action)));
                ALMANOR_TRY((*words)->replace("out", word.out));
            }
        }
    }
    // The keys are stored inside the same transaction, so a rollback takes them back together with
    // the rows they belong to.
    return storeKeys(ws, plan.keys);
}

}  // namespace

Status writePlan(data::Workspace& ws, const Book& doc, const Book& stored, const MergePlan& plan) {
    // These counts must follow the same conditions as the loops in writeAll that take the ids. A
    // written recipe with 4 lines and 2 allergens and a written ingredient with 1 allergen need 4
    // line ids and 3 link ids.
    std::int64_t lineCount = 0, linkCount = 0;
    for (std::size_t i = 0; i < doc.recipes.size(); ++i) {
        if (plan.recipes.writes[i] != Write::None) {
            lineCount += static_cast<std::int64_t>(doc.recipes[i].lines.size());
            linkCount += static_cast<std::int64_t>(doc.recipes[i].allergenIds.size());
        }
    }
    for (std::size_t i = 0; i < doc.ingredients.size(); ++i) {
        if (plan.ingredients.writes[i] != Write::None) {
            linkCount += static_cast<std::int64_t>(doc.ingredients[i].allergenIds.size());
        }
    }
    auto lineIds = IdBlock::draw(ws.database(), "recipelist", lineCount);
    if (!lineIds) {
        return lineIds.error();
    }
    auto linkIds = IdBlock::draw(ws.database(), "alookup", linkCount);
    if (!linkIds) {
        return linkIds.error();
    }
    // One id per word of the document is the most that can be needed; ids of words that are not
    // inserted stay unused.
    auto wordIds = IdBlock::draw(ws.database(), "allergenlookup",
                                 static_cast<std::int64_t>(doc.formatting.size()));
    if (!wordIds) {
        return wordIds.error();
    }
    ALMANOR_TRY(ws.beginTransaction());
    Status status = writeAll(ws, doc, stored, plan, *lineIds, *linkIds, *wordIds);
    // A failure while ending the transaction is handled like a failed write: it leads to the
    // rollback below and is the status returned.
    if (status) {
        status = ws.endTransaction();
    }
    if (!status) {
        ws.rollback();
    }
    return status;
}

}  // namespace almanor::exchange
