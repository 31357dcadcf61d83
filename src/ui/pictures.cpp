/*
 * Maps stored picture numbers to icons in the compiled-in resources, which each function here
 * first makes available through initResources().
 */
#include "ui/pictures.h"

#include <QDirIterator>

namespace almanor::app {

QIcon ingredientTreeImage(int image) {
    initResources();
    static const char* const names[] = {"reffood", "refedited", "ingredient", "refgroup", "group"};
    // Numbers start at 1 and the table at 0, so 1 gives "reffood", 5 gives "group", and 0 or 6 a
    // null icon.
    if (image < 1 || image > 5) {
        return {};
    }
    return QIcon(QStringLiteral(":/icons/tree/%1.svg").arg(QLatin1String(names[image - 1])));
}

QIcon recipeTreeImage(int image) {
    initResources();
    switch (image) {
        case 1:
            return QIcon(QStringLiteral(":/icons/tree/recipeheading.svg"));
        case 2:
            return QIcon(QStringLiteral(":/icons/tree/recipe.svg"));
        default:
            return {};
    }
}

QStringList pictureResources() {
    initResources();
    QStringList files;
    QDirIterator it(QStringLiteral(":/icons"), QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.endsWith(QStringLiteral(".svg"))) {
            files << file;
        }
    }
    // QDirIterator promises no order; sorting makes the list repeatable.
    files.sort();
    return files;
}

}  // namespace almanor::app
