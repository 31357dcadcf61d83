/*
 * Calculates the US label of a recipe from its stored lines, read through a cursor that stays open
 * as long as the object lives. Opening reads the recipe's row and household measure, opens the
 * lines under a fixed alias and puts a data source and a calculator on top of them. Making a label
 * rereads the lines first, then shares its last step with callers that bring a source and
 * calculator of their own. Data errors while making a label come back as refusals in the outcome.
 */
#include "reports/label/us_stored_label.h"

#include <cmath>

#include "data/recipeclosurereads.h"
#include "data/store_reads.h"
#include "data/text.h"
#include "reports/label/stored_label.h"

namespace almanor::reports::label {

namespace {

constexpr std::string_view kLinesAlias = "uslabellines";

std::string failureText(const data::Error& error) {
    return error.message.empty() ? error.describe() : error.message;
}

UsLabelOutcome failed(const data::Error& error) {
    UsLabelOutcome outcome;
    outcome.refusal = failureText(error);
    return outcome;
}

constexpr std::string_view kServingAlias = "usservtext";

// The recipe's household measure (`servtext`); "" where the structure has none.
data::Result<std::string> servingTextOf(data::Workspace& workspace, std::int64_t recipeId) {
    // The cursor below asks for servtext by name, so a structure without the table or field is
    // answered here with an empty text instead of an error.
    const data::TableDef* recipes = workspace.database().table("recipegroup");
    if (recipes == nullptr || recipes->field("servtext") == nullptr) {
        return std::string();
    }
    auto cursor =
        workspace.use("recipegroup", kServingAlias,
                      data::CursorOptions(false, data::Buffering::None, "id", {"id", "servtext"}));
    if (!cursor) {
        return cursor.error();
    }
    std::string text;
    if ((*cursor)->seek(data::Value(recipeId))) {
        text = std::string(data::trimBlanks((*cursor)->text("servtext")));
    }
    // The text was copied into a string of its own above, so it outlives the cursor closed here.
    workspace.close(kServingAlias);
    return text;
}

}  // namespace

data::Result<std::unique_ptr<UsStoredLabel>> UsStoredLabel::open(data::Workspace& workspace,
                                                                 std::int64_t recipeId) {
    auto row = readLabelRecipe(workspace, recipeId);
    if (!row) {
        return row.error();
    }
    auto servingText = servingTextOf(workspace, recipeId);
    if (!servingText) {
        return servingText.error();
    }
    // Set before the lines are opened, because the call that opens recipeedit carries no recipe id
    // itself.
    workspace.setParameter("theid", data::Value(recipeId));
    auto lines = workspace.use("recipeedit", kLinesAlias);
    if (!lines) {
        return lines.error();
    }
    auto source = calc::WorkspaceDataSource::open(workspace, std::string(kLinesAlias));
    if (!source) {
        // No object exists yet whose destructor would close the alias, so this path closes it by
        // hand.
        workspace.close(kLinesAlias);
        return source.error();
    }
    return std::unique_ptr<UsStoredLabel>(
        new UsStoredLabel(workspace, std::move(*row), std::move(*servingText), std::move(*source)));
}

// The calculator is built from *source_, so source_ must stay declared before recipe_ in the
// class: members are initialised in the order of declaration, not in the order written here.
UsStoredLabel::UsStoredLabel(data::Workspace& workspace, LabelRecipe row, std::string servingText,
                             std::unique_ptr<calc::WorkspaceDataSource> source)
    : workspace_(workspace),
      row_(std::move(row)),
      servingText_(std::move(servingText)),
      source_(std::move(source)),
      recipe_(std::make_unique<calc::Recipe>(*source_)) {}

UsStoredLabel::~UsStoredLabel() {
    // Taken down in the reverse of the order of building: calculator, data source, then the cursor
    // beneath them. Left to the member destructors, the first two would go only after this body
    // had closed the cursor.
    recipe_.reset();
    source_.reset();
    workspace_.close(kLinesAlias);
}

UsLabelOutcome UsStoredLabel::make(const std::optional<Exact>& servingGrams, bool exactValues) {
    data::Status read = source_->refresh();
    if (read) {
        if (data::Cursor* lines = workspace_.cursor(kLinesAlias)) {
            read = lines->requery();
        }
    }
    if (!read) {
        return failed(read.error());
    }
    UsLabelOutcome outcome =
        makeOf(*source_, *recipe_, row_, servingText_, servingGrams, exactValues);
    // A read that fails during the calculation is kept by the source, so its status is asked for
    // afterwards. A failure replaces the whole outcome, even one that holds a label, since its
    // figures could rest on lines not fully read.
    if (data::Status stored = source_->readStatus(); !stored) {
        return failed(stored.error());
    }
    return outcome;
}

UsLabelOutcome UsStoredLabel::makeOf(calc::CalcDataSource& source, calc::Recipe& recipe,
                                     const LabelRecipe& row, const std::string& servingText,
                                     const std::optional<Exact>& servingGrams, bool exactValues) {
    UsLabelRequest request;
    request.servingGrams = servingGrams;
    request.exactValues = exactValues;
    request.servingText = servingText;
    auto names = data::allergenUsNames(workspace_.database());
    if (!names) {
        return failed(names.error());
    }
    request.allergenNames = std::move(*names);
    return makeUsLabel(source, recipe, row, request);
}

}  // namespace almanor::reports::label
