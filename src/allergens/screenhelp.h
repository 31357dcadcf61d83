// What the allergen screens share: unexpected store errors go to fatalError.
#pragma once

#include <QString>

#include "data/result.h"

namespace almanor::allergens {

// Reports an unexpected failure of the store; false.
bool unexpected(const data::Error& error, const QString& where);

}  // namespace almanor::allergens
