#include "reports/label/stored_label.h"

#include <cmath>

namespace almanor::reports::label {

namespace {

constexpr std::string_view kRecipeAlias = "labelrecipe";
constexpr std::string_view kLinesAlias = "labellines";

}  // namespace

Exact exactFromStored(double value) {
    return hundredths(calc::quantityFromStored(value));
}

data::Result<std::unique_ptr<StoredLabel>> StoredLabel::open(data::Workspace& workspace,
                                                             std::int64_t recipeId) {
    LabelRecipe row;
    row.id = recipeId;
    {
        auto recipes = workspace.use("recipegroup", kRecipeAlias,
                                     data::CursorOptions{false, data::Buffering::None, "id"});
        if (!recipes) {
            return recipes.error();
        }
        const bool found = (*recipes)->seek(data::Value(recipeId));
        if (!found || (*recipes)->number("image") != 2.0) {
            workspace.close(kRecipeAlias);
            return data::makeError(
                data::ErrorCode::NotFound,
                data::message(ALMANOR_TEXT("almanor::reports", "there is no recipe with id %1"),
                              {std::to_string(recipeId)}));
        }
        row.name = (*recipes)->text("name");
        row.servings = exactFromStored((*recipes)->number("servings"));
        row.productType = static_cast<int>(std::lround((*recipes)->number("prodtype")));
        workspace.close(kRecipeAlias);
    }
    workspace.setParameter("theid", data::Value(recipeId));
    auto lines = workspace.use("recipeedit", kLinesAlias);
    if (!lines) {
        return lines.error();
    }
    auto source = calc::WorkspaceDataSource::open(workspace, std::string(kLinesAlias));
    if (!source) {
        workspace.close(kLinesAlias);
        return source.error();
    }
    return std::unique_ptr<StoredLabel>(
        new StoredLabel(workspace, std::move(row), std::move(*source)));
}

StoredLabel::StoredLabel(data::Workspace& workspace, LabelRecipe row,
                         std::unique_ptr<calc::WorkspaceDataSource> source)
    : workspace_(workspace),
      row_(std::move(row)),
      source_(std::move(source)),
      recipe_(std::make_unique<calc::Recipe>(*source_)) {}

StoredLabel::~StoredLabel() {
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
    return makeLabel(*source_, *recipe_, row_, request);
}

}  // namespace almanor::reports::label
