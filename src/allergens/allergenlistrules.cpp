/*
 * Edits the allergens and their assignments through two cursors of one workspace. Adding, deleting
 * and naming change rows that stay pending until save() writes both tables in one transaction or
 * discard() reverts both. The name and delete checks go through rows(), which reads the same
 * cursor the edits are made on. A notifier, when given, is told after each change what to reread.
 */
#include "allergens/allergenlistrules.h"

#include <algorithm>

namespace almanor::allergens {

namespace {

// "Milk " and "milk" both become "MILK", so they count as the same name.
QString comparable(const QString& name) {
    return name.trimmed().toUpper();
}

}  // namespace

AllergenListRules::AllergenListRules(data::Workspace& workspace, app::WorkspaceNotifier* notifier)
    : workspace_(workspace),
      notifier_(notifier),
      allergens_(workspace.cursor(kAllergens)),
      assignments_(workspace.cursor(kAssignments)) {}

std::vector<AllergenListRules::Row> AllergenListRules::rows() const {
    std::vector<Row> result;
    for (std::int64_t recno : allergens_->visibleRecords()) {
        auto row = allergens_->row(recno);
        result.push_back({data::valueInteger(row->value("id")),
                          QString::fromStdString(row->text("name")),
                          data::valueLogical(row->value("mandated")),
                          QString::fromStdString(row->text("usname")).trimmed()});
    }
    // Compares UTF-8 bytes, not by locale: "Zander" comes before "apple".
    std::stable_sort(result.begin(), result.end(), [](const Row& a, const Row& b) {
        return a.name.toStdString() < b.name.toStdString();
    });
    return result;
}

bool AllergenListRules::isNameFree(const QString& typed) const {
    const QString wanted = comparable(typed);
    for (const Row& row : rows()) {
        if (comparable(row.name) == wanted) {
            return false;
        }
    }
    return true;
}

bool AllergenListRules::canAdd(const QString& typed) const {
    return !typed.isEmpty() && isNameFree(typed);
}

// Does not check the name, so call canAdd() first. The false `mandated` is what lets canDelete()
// accept the new row later.
data::Status AllergenListRules::addAllergen(const QString& typed) {
    ALMANOR_TRY(allergens_->append());
    ALMANOR_TRY(allergens_->replace("name", data::Value(typed.toStdString())));
    ALMANOR_TRY(allergens_->replace("mandated", data::Value(false)));
    announce();
    return {};
}

// An id that is not among the live rows gives false, just as a mandated one does.
bool AllergenListRules::canDelete(std::int64_t id) const {
    for (const Row& row : rows()) {
        if (row.id == id) {
            return !row.mandated;
        }
    }
    return false;
}

// A refused delete changes nothing and still returns success.
data::Status AllergenListRules::deleteAllergen(std::int64_t id) {
    if (!canDelete(id)) {
        return {};
    }
    for (std::int64_t recno : assignments_->visibleRecords()) {
        auto row = assignments_->row(recno);
        if (row && data::valueInteger(row->value("allergen")) == id) {
            // deleteRow() works on the current record, so the cursor has to be moved there first.
            assignments_->goRecord(recno);
            ALMANOR_TRY(assignments_->deleteRow());
        }
    }
    if (allergens_->locate([id](const data::Cursor& c) { return c.integer("id") == id; })) {
        ALMANOR_TRY(allergens_->deleteRow());
    }
    announce();
    return {};
}

// Stored without surrounding blanks. An unknown id, or a name that differs only in those blanks,
// returns success and leaves no pending change.
data::Status AllergenListRules::setUsName(std::int64_t id, const QString& usName) {
    if (!allergens_->locate([id](const data::Cursor& c) { return c.integer("id") == id; })) {
        return {};
    }
    if (QString::fromStdString(allergens_->text("usname")).trimmed() == usName.trimmed()) {
        return {};
    }
    ALMANOR_TRY(allergens_->replace("usname", data::Value(usName.trimmed().toStdString())));
    if (notifier_ != nullptr) {
        // One row changed, so one row is announced instead of the full reset of announce().
        notifier_->announceRowChanged(QString::fromStdString(kAllergens), allergens_->recno());
    }
    return {};
}

bool AllergenListRules::hasPendingChanges() const {
    return allergens_->hasPendingChanges() || assignments_->hasPendingChanges();
}

data::Status AllergenListRules::save() {
    ALMANOR_TRY(workspace_.beginTransaction());
    for (data::Cursor* cursor : {allergens_, assignments_}) {
        if (auto status = cursor->tableUpdate(true, true); !status) {
            // The first table may already be written when the second fails; the rollback takes it
            // back.
            workspace_.rollback();
            return status;
        }
    }
    if (auto status = workspace_.endTransaction(); !status) {
        return status;
    }
    announce();
    return {};
}

void AllergenListRules::discard() {
    allergens_->revert(true);
    assignments_->revert(true);
    announce();
}

void AllergenListRules::announce() {
    if (notifier_ != nullptr) {
        notifier_->announceRowsReset(QString::fromStdString(kAllergens));
        notifier_->announceRowsReset(QString::fromStdString(kAssignments));
    }
}

}  // namespace almanor::allergens
