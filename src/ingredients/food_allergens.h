// The allergen names of an ingredient, as the ingredient editor shows them.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace almanor::data {
struct Error;
class Workspace;
}  // namespace almanor::data

namespace almanor::ingredients {

// The names of the allergens linked to the ingredient `foodId`, trimmed,
// joined by ",": from the workspace's links ("Alookup", "Allergens") as they
// stand, the tree's pending choices included, where it has both cursors, else
// from what is stored. A failed read of the stored links goes to `fail` and
// gives "".
QString foodAllergenNames(data::Workspace& workspace, std::int64_t foodId,
                          const std::function<void(const data::Error& error)>& fail);

}  // namespace almanor::ingredients
