// Writing a merge plan into a data directory's tables.
#pragma once

#include "data/result.h"
#include "exchange/book.h"
#include "exchange/mergeplan.h"

namespace almanor::data {
class Workspace;
}

namespace almanor::exchange {

// Draws the ids of the lines, allergen links and formatting words the plan
// writes (outside any transaction, as the store's id allocation asks), then
// writes every row of the plan in one transaction of the workspace: all of it
// or, on any failure, nothing.
data::Status writePlan(data::Workspace& workspace, const Book& document, const Book& stored,
                       const MergePlan& plan);

}  // namespace almanor::exchange
