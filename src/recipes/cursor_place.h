// The recipe screens' use of the trees' cursor helpers (tree/keepposition.h)
// and of data::CursorGuard, with the recipe screens' rule for a kept place: a
// pointer on a row marked deleted stays on it (the guard's default).
#pragma once

#include "data/cursorguard.h"
#include "tree/keepposition.h"

namespace almanor::recipes {

using ingredients::characterCount;
using ingredients::findById;
using ingredients::forEachRow;
using ingredients::withoutTrailingBlanks;

// What a walk over a cursor's rows puts back: the pointer, the order and the
// deleted-row visibility.
inline constexpr data::CursorGuard::Restore kWholePlace =
    data::CursorGuard::Restore::PointerOrderAndDeleted;

}  // namespace almanor::recipes
