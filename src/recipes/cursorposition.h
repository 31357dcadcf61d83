// The recipe screens' use of the trees' cursor helpers
// (ingredients/cursorposition.h), with the recipe screens' rule for a kept
// position: a pointer on a row marked deleted stays on it.
#pragma once

#include "tree/cursorposition.h"

namespace almanor::recipes {

using ingredients::characterCount;
using ingredients::findById;
using ingredients::forEachRow;
using ingredients::withoutTrailingBlanks;

class KeepPosition : public ingredients::KeepPosition {
  public:
    explicit KeepPosition(data::Cursor& cursor)
        : ingredients::KeepPosition(cursor, DeletedRow::Kept) {}
};

}  // namespace almanor::recipes
