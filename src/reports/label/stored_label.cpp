/*
 * Loads one stored recipe for labelling and keeps its lines open in the workspace between label
 * runs. open() reads the recipe row first, then sets the parameter, opens the lines under a fixed
 * alias and builds the data source over that alias. make() rereads both the source and the lines
 * before it calculates, so a label follows what is stored at that moment. The destructor gives the
 * alias back once the calculation and the source are gone.
 */
#include "reports/label/stored_label.h"

#include <cmath>

#include "data/recipeclosurereads.h"
#include "reports/label/us_stored_label.h"

namespace almanor::reports::label {

namespace {

constexpr std::string_view kLinesAlias = "labellines";

}  // namespace

Exact exactFromStored(double value) {
    return hundredths(calc::quantityFromStored(value));
}

data::Result<LabelRecipe> readLabelRecipe(data::Workspace& workspace, std::int64_t recipeId) {
    LabelRecipe row;
    row.id = recipeId;
    data::RecipeClosureReads reads(workspace.database());
    std::vector<data::Value> values;
    auto found = reads.recipe(recipeId, values);
    if (!found) {
        return found.error();
    }
    // `found` tells a failed read from an absent row, and `values` is looked at only when there is
    // a row. A row whose Image is not 2 gets the same answer as a missing one.
    if (!*found || data::valueNumber(values[data::RecipeClosureReads::Image]) != 2.0) {
        return data::makeError(
            data::ErrorCode::NotFound,
            data::message(ALMANOR_TEXT("almanor::reports", "there is no recipe with id %1"),
                          {std::to_string(recipeId)}));
    }
    row.name = data::valueText(values[data::RecipeClosureReads::Name]);
    row.servings = exactFromStored(data::valueNumber(values[data::RecipeClosureReads::Servings]));
    row.productType = static_cast<int>(
        std::lround(data::valueNumber(values[data::RecipeClosureReads::Prodtype])));
    return row;
}

data::Result<std::unique_ptr<StoredLabel>> StoredLabel::open(data::Workspace& workspace,
                                                             std::int64_t recipeId) {
    auto row = readLabelRecipe(workspace, recipeId);
    if (!row) {
        return row.error();
    }
    workspace.setParameter("theid", data::Value(recipeId));
    auto lines = workspace.use("recipeedit", kLinesAlias);
    if (!lines) {
        return lines.error();
    }
    auto source = calc::WorkspaceDataSource::open(workspace, std::string(kLinesAlias));
    if (!source) {
        // No StoredLabel exists yet whose destructor would close the alias, so this path closes it
        // by hand.
        workspace.close(kLinesAlias);
        return source.error();
    }
    return std::unique_ptr<StoredLabel>(
        new StoredLabel(workspace, std::move(*row), std::move(*source)));
}

StoredLabel::StoredLabel(data::Workspace& workspace, LabelRecipe row,
                         std::unique_ptr<calc::WorkspaceDataSource> source)
    : workspace_(workspace),
      row_(std::move(row)),
      source_(std::move(source)),
      recipe_(std::make_unique<calc::Recipe>(*source_)) {}

StoredLabel::~StoredLabel() {
    // The calculation was built over the source and the source over the alias, so they go in that
    // order, the alias last.
    recipe_.reset();
    source_.reset();
    workspace_.close(kLinesAlias);
}

LabelOutcome StoredLabel::make(const LabelRequest& request) {
    // The lines and values as they are stored now.
    data::Status read = source_->refresh();
    if (read) {
        if (data::Cursor* lines = workspace_.cursor(kLinesAlias)) {
            read = lines->requery();
        }
    }
    if (!read) {
        LabelOutcome failed;
        failed.refusal =
            read.error().message.empty() ? read.error().describe() : read.error().message;
        return failed;
    }
    LabelOutcome outcome = makeLabel(*source_, *recipe_, row_, request);
    // Asked after the calculation: a read that failed midway discards the whole outcome, even a
    // finished label.
    if (data::Status stored = source_->readStatus(); !stored) {
        LabelOutcome failed;
        failed.refusal =
            stored.error().message.empty() ? stored.error().describe() : stored.error().message;
        return failed;
    }
    return outcome;
}

std::unique_ptr<UsLabelSource> LabelSource::usSource(std::unique_ptr<UsStoredLabel> stored) {
    return stored;
}

}  // namespace almanor::reports::label
