/*
 * Passes a store error to fatalError, numbered by its engine code or else by its kind plus one,
 * and hands back false so that a failing bool function can return the call itself.
 */
#include "allergens/screenhelp.h"

#include "ui/errorreport.h"

namespace almanor::allergens {

bool unexpected(const data::Error& error, const QString& where) {
    app::fatalError(error.engineCode != 0 ? error.engineCode : static_cast<int>(error.code) + 1,
                    QString::fromStdString(error.describe()), 0, where);
    return false;
}

}  // namespace almanor::allergens
