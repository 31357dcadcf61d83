// Whether other screens hold changes to the book's tables that are not yet
// saved: the export and the import refuse while they do, as the import would
// write under them and the export would leave their changes out.
#pragma once

#include <QList>
#include <QStringList>

#include <string_view>

namespace almanor::data {
class Cursor;
class Workspace;
}  // namespace almanor::data

namespace almanor::app {
class BaseForm;
}

namespace almanor::exchange {

// The tables of the book: groups, ingredients, headings and recipes, their
// lines, the allergens, their assignments and the formatting words.
bool isBookTable(std::string_view table);

// Whether `cursor` holds a change to be stored in a table of the book. The new
// rows of a cursor that reads the stored rows with their ids alone are no
// items of the book (the recipe editor's totals row, which is never stored)
// and do not count.
bool holdsBookChanges(const data::Cursor& cursor);

// The titles of the screens among `forms` (other than `self`) whose workspace
// holds such a change, each workspace named once by the first screen in it.
// Screens over another folder (the reference tree) do not count.
QStringList screensHoldingBookChanges(const QList<app::BaseForm*>& forms,
                                      const app::BaseForm* self);

}  // namespace almanor::exchange
