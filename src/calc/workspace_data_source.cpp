/*
 * Feeds the calculation from the open editor cursor and from stored rows read by id, and holds
 * what it reads until the database's change mark moves. open() and refresh() take the mark, then
 * walk from the editor's lines through the sub-recipes and fill the maps in one read. The getters
 * answer from those maps and go to the store on a miss. A read that fails is noted in failure_ and
 * leaves no entry behind, so the getter returns nothing and a later call tries again.
 */
#include "calc/workspace_data_source.h"

#include <unordered_set>

#include "data/cursorguard.h"
#include "data/text.h"

namespace almanor::calc {

using data::RecipeClosureReads;
using data::Value;

namespace {

// Moves the string out of the value, so a slot of values_ gives its text once per row read. A
// value that holds no string gives an empty text.
std::string textOf(Value& value) {
    if (auto* text = std::get_if<std::string>(&value)) {
        return std::move(*text);
    }
    return {};
}

// A key of the `acro` index as it compares: trailing blanks dropped, letters
// folded to lower case.
std::string unitKey(std::string_view acro) {
    std::string key(data::trimBlanksRight(acro));
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
    }
    return key;
}

}  // namespace

WorkspaceDataSource::WorkspaceDataSource(data::Workspace& workspace, std::string editorAlias)
    : workspace_(workspace), editorAlias_(std::move(editorAlias)), reads_(workspace.database()) {}

WorkspaceDataSource::~WorkspaceDataSource() = default;

data::Result<std::unique_ptr<WorkspaceDataSource>> WorkspaceDataSource::open(
    data::Workspace& workspace, std::string editorAlias) {
    // The constructor is private, so std::make_unique could not call it from here.
    std::unique_ptr<WorkspaceDataSource> source(
        new WorkspaceDataSource(workspace, std::move(editorAlias)));
    // The mark is taken before the rows are read. A change that lands in between then leaves the
    // kept mark out of date, and the next refresh() reads again; a mark taken afterwards would
    // hide that change.
    auto mark = workspace.database().connection().changeMark();
    if (!mark) {
        return mark.error();
    }
    source->seenChanges_ = *mark;
    ALMANOR_TRY(source->readClosure());
    return source;
}

data::Result<bool> WorkspaceDataSource::changed() {
    auto mark = workspace_.database().connection().changeMark();
    if (!mark) {
        return mark.error();
    }
    return *mark != seenChanges_;
}

data::Status WorkspaceDataSource::refresh() {
    auto mark = workspace_.database().connection().changeMark();
    if (!mark) {
        return mark.error();
    }
    // Cleared even when the database has not changed. Rows whose read failed were not kept, so the
    // next calculation asks for them again and reports its own failures.
    failure_.reset();
    if (*mark == seenChanges_) {
        return {};
    }
    forget();
    // Set before the closure is read and kept if that read fails. A following refresh() with the
    // same mark then returns early, and the rows still absent are read when asked for.
    seenChanges_ = *mark;
    return readClosure();
}

data::Status WorkspaceDataSource::readClosure() {
    return reads_.together([this] { return readClosureRows(); });
}

// Walks the sub-recipes with a stack of ids still to open. An id enters `seen` when it is pushed,
// so a recipe used on several lines is opened once and a loop ends: if 5 uses 7 and 7 uses 5, each
// is pushed once. The getters are called for their effect on the maps, and their results are
// dropped.
data::Status WorkspaceDataSource::readClosureRows() {
    std::vector<RecipeLine> lines;
    editorLines(lines);
    std::vector<std::int64_t> open;
    std::unordered_set<std::int64_t> seen;
    const auto visit = [&](const RecipeLine& line) {
        if (line.itemisrecipe) {
            if (seen.insert(line.itemid).second) {
                open.push_back(line.itemid);
            }
        } else {
            (void)ingredient(line.itemid);
            (void)linksOf(line.itemid);
        }
    };
    // Lines marked deleted in the editor do not pull their items into the closure, though
    // editorLines() still hands them out with the mark.
    for (const RecipeLine& line : lines) {
        if (!line.deleted) {
            visit(line);
        }
    }
    while (!open.empty()) {
        const std::int64_t id = open.back();
        open.pop_back();
        (void)recipeRow(id);
        (void)linksOf(id);
        // The list is a reference into lines_. visit() adds to the ingredient and link maps and to
        // the stack, not to lines_, so the list does not change while it is walked.
        for (const RecipeLine& line : storedLines(id)) {
            visit(line);
        }
    }
    // The same allergen may be collected from many items. Once its name has been read,
    // allergenName() answers the repeats from its map.
    std::vector<std::int64_t> allergens;
    for (const auto& [item, links] : links_) {
        for (const auto& link : links) {
            allergens.push_back(link.allergen);
        }
    }
    for (std::int64_t id : allergens) {
        (void)allergenName(id);
    }
    // The getters above report a failed read as an absent row, so only failure_ can tell whether
    // the closure is complete.
    return readStatus();
}

data::Status WorkspaceDataSource::readStatus() const {
    if (failure_) {
        return *failure_;
    }
    return {};
}

void WorkspaceDataSource::forget() {
    ingredients_.clear();
    recipes_.clear();
    lines_.clear();
    links_.clear();
    allergenNames_.clear();
    units_.reset();
}

bool WorkspaceDataSource::noteRead(const data::Status& status) {
    if (status) {
        return true;
    }
    if (!failure_) {
        failure_ = status.error();
    }
    return false;
}

// Read from the cursor on every call and not kept, so unsaved edits show in the next calculation
// without a refresh(). When no cursor is open under the alias, the result is an empty list.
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
    out = storedLines(recipeId);
}

// The empty entry goes into the map before the read, so a recipe without lines is remembered as
// such and not asked for again. The returned reference holds until refresh() forgets the rows.
const std::vector<RecipeLine>& WorkspaceDataSource::storedLines(std::int64_t recipeId) {
    auto [it, added] = lines_.try_emplace(recipeId);
    if (added) {
        if (!noteRead(reads_.lines(recipeId, rows_))) {
            static const std::vector<RecipeLine> none;
            lines_.erase(it);
            return none;
        }
        std::vector<RecipeLine>& lines = it->second;
        lines.reserve(rows_.size());
        for (const auto& row : rows_) {
            // Unlike the editor's lines, these get no name here; the calculation has to take it
            // from the item's own row.
            RecipeLine line;
            line.id = data::valueInteger(row[RecipeClosureReads::Id]);
            line.recipeid = recipeId;
            line.quan = quantityFromStored(data::valueNumber(row[RecipeClosureReads::Quan]));
            line.portion = data::valueLogical(row[RecipeClosureReads::Portion]);
            line.itemid = data::valueInteger(row[RecipeClosureReads::ItemId]);
            line.itemisrecipe = data::valueLogical(row[RecipeClosureReads::ItemIsRecipe]);
            line.expandthis = data::valueLogical(row[RecipeClosureReads::ExpandThis]);
            lines.push_back(std::move(line));
        }
    }
    return it->second;
}

const IngredientRecord* WorkspaceDataSource::ingredient(std::int64_t id) {
    // A new entry starts as a null pointer and stays null when the store has no such row, which
    // saves asking again. A failed read has to erase it, or the failure would be remembered as a
    // missing row.
    auto [it, added] = ingredients_.try_emplace(id);
    if (added) {
        auto found = reads_.ingredient(id, values_);
        if (!found) {
            noteRead(found.error());
            ingredients_.erase(it);
            return nullptr;
        }
        if (*found) {
            // Allocated on its own because the record holds views into the strings beside it. Were
            // the strings moved after the views were made, a short one would take its characters
            // along and leave its view dangling; here only the pointer moves.
            auto row = std::make_unique<StoredIngredient>();
            for (std::size_t i = 0; i < kFieldCount; ++i) {
                row->values[i] = textOf(values_[i]);
                row->record.values[i] = row->values[i];
            }
            row->name = textOf(values_[RecipeClosureReads::kIngredientName]);
            row->shortdec = textOf(values_[RecipeClosureReads::kIngredientName + 1]);
            row->fulldec = textOf(values_[RecipeClosureReads::kIngredientName + 2]);
            row->record.name = row->name;
            row->record.shortdec = row->shortdec;
            row->record.fulldec = row->fulldec;
            it->second = std::move(row);
        }
    }
    return it->second ? &it->second->record : nullptr;
}

const RecipeRecord* WorkspaceDataSource::recipeRow(std::int64_t id) {
    auto [it, added] = recipes_.try_emplace(id);
    if (added) {
        auto found = reads_.recipe(id, values_);
        if (!found) {
            noteRead(found.error());
            recipes_.erase(it);
            return nullptr;
        }
        if (*found) {
            auto row = std::make_unique<StoredRecipe>();
            row->name = textOf(values_[RecipeClosureReads::Name]);
            row->shortdec = textOf(values_[RecipeClosureReads::Shortdec]);
            row->fulldec = textOf(values_[RecipeClosureReads::Fulldec]);
            row->record = {row->name, row->shortdec, row->fulldec};
            it->second = std::move(row);
        }
    }
    return it->second ? &it->second->record : nullptr;
}

const std::vector<RecipeClosureReads::Link>& WorkspaceDataSource::linksOf(std::int64_t itemId) {
    auto [it, added] = links_.try_emplace(itemId);
    // The links are read straight into the map entry, so a failure erases it together with
    // whatever was already filled in.
    if (added && !noteRead(reads_.links(itemId, it->second))) {
        static const std::vector<RecipeClosureReads::Link> none;
        links_.erase(it);
        return none;
    }
    return it->second;
}

void WorkspaceDataSource::allergenLinks(std::int64_t itemId, bool itemIsRecipe,
                                        std::vector<std::int64_t>& out) {
    for (const auto& link : linksOf(itemId)) {
        // Links are kept by item id alone, so ingredient 12 and recipe 12 share one entry. This
        // test separates the two kinds.
        if (link.itemIsRecipe == itemIsRecipe) {
            out.push_back(link.allergen);
        }
    }
}

// An empty result means either that there is no such allergen or that the read failed;
// readStatus() tells which.
std::optional<std::string> WorkspaceDataSource::allergenName(std::int64_t id) {
    auto it = allergenNames_.find(id);
    if (it == allergenNames_.end()) {
        auto name = reads_.allergenName(id);
        if (!name) {
            noteRead(name.error());
            return std::nullopt;
        }
        it = allergenNames_.emplace(id, std::move(*name)).first;
    }
    return it->second;
}

std::string WorkspaceDataSource::unitText(std::string_view fieldName) {
    if (!units_) {
        std::vector<RecipeClosureReads::Unit> rows;
        // The units are read once, on the first request. units_ is set only after the read
        // succeeds, so a failure is retried by the next call instead of being kept as an empty
        // table.
        if (!noteRead(reads_.units(rows))) {
            return {};
        }
        units_.emplace();
        units_->reserve(rows.size());
        for (auto& row : rows) {
            units_->emplace_back(unitKey(row.acro), std::move(row.unit));
        }
    }
    const std::string key = unitKey(fieldName);
    // The first match wins when two rows fold to the same key, so the order in which the rows were
    // read decides.
    for (const auto& [acro, unit] : *units_) {
        if (acro == key) {
            return std::string(data::trimBlanks(unit));
        }
    }
    return {};
}

std::string WorkspaceDataSource::fieldCaption(std::string_view fieldName) {
    return workspace_.database().fieldCaption("nutridat", fieldName);
}

}  // namespace almanor::calc
