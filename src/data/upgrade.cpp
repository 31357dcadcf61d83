/*
 * Brings the database of a data directory up to the structure version this build expects.
 * verifyStructures reads the stored version from the database's comment, runs the utilities, then
 * lets runUpdates apply the steps that lie above that version, in list order. Each step changes
 * the structure and writes its own version in one transaction, so a later run resumes after the
 * last step that was committed. The ensure functions look at the loaded catalogue and do nothing
 * when the item is there, which is why each change is followed by a reload. structureAtVersion
 * goes the other way and derives an older structure from the current one.
 */
#include "data/upgrade.h"

#include <algorithm>
#include <cctype>

#include "data/nutrients.h"
#include "data/reference_lists.h"
#include "data/uselock.h"

namespace almanor::data {

namespace {

constexpr std::string_view kPrintFieldCode = "NUTRIINGR";

// Both names must exist in currentSchema, since the result is a reference to its definition.
const FieldDef& currentField(std::string_view table, std::string_view field) {
    const FieldDef* f = currentSchema().table(table)->field(field);
    return *f;
}

// Adds `field` (as this build defines it) to `table` unless the table has it.
Status ensureField(Database& db, std::string_view table, std::string_view field) {
    const TableDef* t = db.table(table);
    if (t == nullptr) {
        return makeError(ErrorCode::NotFound, "the database has no table " + std::string(table));
    }
    // Only the presence of the field counts: an existing one is left as it is, even if its
    // definition differs from this build's. That makes the call repeatable.
    if (t->field(field) != nullptr) {
        return {};
    }
    // The new field must show in the loaded catalogue before the next ensureField or makeView
    // looks for it, hence the reload straight after.
    ALMANOR_TRY(addStoredField(db.connection(), t->name, currentField(table, field)));
    return db.reloadCatalog();
}

// A missing table is created in its current form, with fields that later steps would add. An
// allergens table made by step 20 already has usname, so step 43 finds nothing to add there.
Status ensureTable(Database& db, std::string_view table) {
    if (db.hasTable(table)) {
        return {};
    }
    ALMANOR_TRY(createStoredTable(db.connection(), *currentSchema().table(table)));
    return db.reloadCatalog();
}

// With `anew` false a recorded view is kept; with true it is recorded again from this build's
// definition. The fields are checked before anything is written, so they must be added to the
// tables before this is called.
Status makeView(Database& db, std::string_view view, bool anew) {
    if (!anew && db.hasRecordedView(view)) {
        return {};
    }
    const ViewDef* v = currentSchema().view(view);
    // The view reads its base table and, for recipeedit, the item tables.
    for (const auto& column : v->columns) {
        // A column called name is exempt from the check in whichever view it occurs, as it need
        // not come from the base table.
        if (sameName(column.name, "name")) {
            continue;
        }
        const TableDef* base = db.table(v->baseTable);
        if (base == nullptr || base->field(column.name) == nullptr) {
            return makeError(ErrorCode::NotFound, "view " + v->name + " needs the field " +
                                                      v->baseTable + "." + column.name);
        }
    }
    ALMANOR_TRY(recordView(db.connection(), *v));
    return db.reloadCatalog();
}

// `quan` of recipelist from N(7,2) to N(8,2). The stored numbers are kept as
// they are; only the width the catalog allows grows.
Status widenQuantity(Database& db) {
    const TableDef* t = db.table("recipelist");
    const FieldDef* quan = t != nullptr ? t->field("quan") : nullptr;
    if (quan == nullptr) {
        return makeError(ErrorCode::NotFound, "the database has no field recipelist.quan");
    }
    // Only the old width is changed. A field that is already 8 wide, or has some other width,
    // stays as it is, so a second call does nothing.
    if (quan->width != 7) {
        return {};
    }
    auto s = db.connection().prepare(
        "UPDATE _catalog_fields SET width = 8, decimals = 2 WHERE tablename = ? AND name = ?");
    if (!s) {
        return s.error();
    }
    ALMANOR_TRY(s->bind(1, std::string_view(t->name)));
    ALMANOR_TRY(s->bind(2, std::string_view(quan->name)));
    ALMANOR_TRY(s->run());
    return db.reloadCatalog();
}

// Undeletes the "NUTRIINGR" row of pfields when it has no live one. A
// database without the sibling program's table is left alone.
Status undeletePrintField(Database& db) {
    if (!db.hasTable("pfields")) {
        return {};
    }
    // The subquery sorts live rows first. With record 3 deleted and record 7 live it picks 7,
    // which the outer `_deleted <> 0` rejects, so nothing changes; with both deleted it picks 3
    // and undeletes that one alone.
    auto s = db.connection().prepare(
        "UPDATE pfields SET _deleted = 0 WHERE _deleted <> 0 AND _recno = (SELECT _recno FROM"
        " pfields WHERE trim(code) = ? ORDER BY _deleted, _recno LIMIT 1)");
    if (!s) {
        return s.error();
    }
    ALMANOR_TRY(s->bind(1, kPrintFieldCode));
    return s->run();
}

// Makes sure pfields holds the "NUTRIINGR" row: undeleted, or added.
Status ensurePrintField(Database& db) {
    // The order matters: the INSERT below counts deleted rows as existing too, so a deleted row
    // has to be revived first or the table would end up without a live one.
    ALMANOR_TRY(ensureTable(db, "pfields"));
    ALMANOR_TRY(undeletePrintField(db));
    // The new id is one above the highest, deleted rows included, and 1 in an empty table. ?1
    // stands in two places but is bound once.
    auto s = db.connection().prepare(
        "INSERT INTO pfields (id, code) SELECT (SELECT coalesce(max(id), 0) + 1 FROM pfields), ?1"
        " WHERE NOT EXISTS (SELECT 1 FROM pfields WHERE trim(code) = ?1)");
    if (!s) {
        return s.error();
    }
    ALMANOR_TRY(s->bind(1, kPrintFieldCode));
    return s->run();
}

// The names and units of nutrient fields that nlookup lacks, as a new data
// directory has them.
Status ensureNutrientNames(Database& db, std::initializer_list<std::string_view> fields) {
    for (std::string_view field : fields) {
        // The position is used directly as an index, so each name passed in must be one that
        // nutrientPosition knows.
        const NutrientField& nutrient =
            kNutrientFields[static_cast<std::size_t>(nutrientPosition(field))];
        // Here only a live row counts as present, so a deleted entry for the code does not prevent
        // a new one. Ids are taken one at a time: if the highest is 30 and both names are missing,
        // they get 31 and 32.
        auto s = db.connection().prepare(
            "INSERT INTO nlookup (id, acro, name, unit) SELECT (SELECT coalesce(max(id), 0) + 1"
            " FROM nlookup), ?1, ?2, ?3 WHERE NOT EXISTS (SELECT 1 FROM nlookup WHERE"
            " +_deleted = 0 AND rtrim(acro) = ?1)");
        if (!s) {
            return s.error();
        }
        ALMANOR_TRY(s->bind(1, nutrient.name));
        ALMANOR_TRY(s->bind(2, nutrient.caption));
        ALMANOR_TRY(s->bind(3, nutrient.unit));
        ALMANOR_TRY(s->run());
    }
    return {};
}

// The US names of the shipped allergens, on the entries that still carry a
// shipped name and have no US name yet.
Status fillUsAllergenNames(Database& db) {
    // An entry that was renamed no longer matches ?1, and one that has a US name fails the second
    // condition, so neither is overwritten. Deleted entries are not excluded.
    auto s = db.connection().prepare(
        "UPDATE allergens SET usname = ?2 WHERE rtrim(name) = ?1 AND"
        " (usname IS NULL OR rtrim(usname) = '')");
    if (!s) {
        return s.error();
    }
    for (const auto& [name, usName] : usAllergenNames()) {
        ALMANOR_TRY(s->bind(1, std::string_view(name)));
        ALMANOR_TRY(s->bind(2, std::string_view(usName)));
        ALMANOR_TRY(s->run());
        // The one prepared statement is used for every pair, so it is reset before the next values
        // are bound.
        ALMANOR_TRY(s->reset());
    }
    return {};
}

// Versions are in tenths: 43 is 4.3. The list must ascend, because runUpdates follows its order
// and stores each step's version as the database's own. A step that changes the structure needs
// its reverse in structureAtVersion.
std::vector<UpdateStep> makeSteps() {
    std::vector<UpdateStep> steps;
    steps.push_back(
        {10, "declaration texts of ingredients and recipes", [](Database& db) -> Status {
             // The fields come before the views, since makeView refuses a view whose columns are
             // not in its base table yet.
             ALMANOR_TRY(ensureField(db, "nutridat", "shortdec"));
             ALMANOR_TRY(ensureField(db, "nutridat", "fulldec"));
             ALMANOR_TRY(ensureField(db, "recipegroup", "shortdec"));
             ALMANOR_TRY(ensureField(db, "recipegroup", "fulldec"));
             ALMANOR_TRY(makeView(db, "ndecview", false));
             return makeView(db, "rdecview", false);
         }});
    steps.push_back({20, "allergen tables", [](Database& db) -> Status {
                         ALMANOR_TRY(ensureTable(db, "allergens"));
                         ALMANOR_TRY(ensureTable(db, "alookup"));
                         return ensureTable(db, "allergenlookup");
                     }});
    steps.push_back({30, "print options, product type and the NUTRIINGR print field",
                     [](Database& db) -> Status {
                         ALMANOR_TRY(ensureField(db, "recipegroup", "prefs"));
                         ALMANOR_TRY(ensureField(db, "recipegroup", "prodtype"));
                         return ensurePrintField(db);
                     }});
    steps.push_back({40, "expand mark of ingredients", [](Database& db) -> Status {
                         return ensureField(db, "nutridat", "expandthis");
                     }});
    steps.push_back(
        {41, "expand mark of recipe lines and the recipe edit view", [](Database& db) -> Status {
             ALMANOR_TRY(ensureField(db, "recipelist", "expandthis"));
             // Recorded anew, so that a database that already has this view gets the current
             // definition too.
             return makeView(db, "recipeedit", true);
         }});
    steps.push_back({42, "quantities widened to N(8,2); structure checks",
                     [](Database& db) -> Status { return verifyOldStructures(db); }});
    // The new values start empty in every stored row: not entered, never 0.
    steps.push_back({43, "trans fatty acids and added sugars; US names of allergens",
                     [](Database& db) -> Status {
                         ALMANOR_TRY(ensureField(db, "nutridat", "transfat"));
                         ALMANOR_TRY(ensureField(db, "nutridat", "addsug"));
                         // Adds rows to nlookup, not fields; the two fields themselves come from
                         // the lines above.
                         ALMANOR_TRY(ensureNutrientNames(db, {"transfat", "addsug"}));
                         ALMANOR_TRY(ensureField(db, "allergens", "usname"));
                         return fillUsAllergenNames(db);
                     }});
    steps.push_back({44, "stable keys of exchanged items",
                     [](Database& db) -> Status { return ensureTable(db, "exchkeys"); }});
    return steps;
}

// These run on each verifyStructures call unless the database is newer than expected, even when no
// step is due, so they must be repeatable. This one only revives a deleted row and never adds one.
std::vector<UtilityOperation> makeUtilities() {
    return {{"NUTRIINGR print field kept",
             [](Database& db) -> Status { return undeletePrintField(db); }}};
}

// Edits a structure in memory, not a database. A table or field that is not there is passed over
// silently, so the removals in structureAtVersion do not depend on one another.
void removeField(SchemaDef& schema, std::string_view table, std::string_view field) {
    for (auto& t : schema.tables) {
        if (sameName(t.name, table)) {
            std::erase_if(t.fields, [&](const FieldDef& f) { return sameName(f.name, field); });
        }
    }
}

void removeTable(SchemaDef& schema, std::string_view table) {
    std::erase_if(schema.tables, [&](const TableDef& t) { return sameName(t.name, table); });
}

void removeView(SchemaDef& schema, std::string_view view) {
    std::erase_if(schema.views, [&](const ViewDef& v) { return sameName(v.name, view); });
}

}  // namespace

// Reads a version as tenths, rounding on the second decimal: "4.3" gives 43, "4.25" gives 42 + 1 =
// 43, and "2.96" gives 29 + 1 = 30. Further decimals and any text after the number are ignored.
int versionTenths(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) {
        ++i;
    }
    auto digit = [&](std::size_t at) {
        return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0;
    };
    long long whole = 0;
    int digits = 0;
    while (digit(i)) {
        // Digits past this bound are consumed but no longer added, which keeps `whole` from
        // overflowing on a long run of digits.
        if (whole < 100000000) {
            whole = whole * 10 + (text[i] - '0');
        }
        ++i;
        ++digits;
    }
    int tenth = 0;
    int roundUp = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (digit(i)) {
            tenth = text[i] - '0';
            ++i;
            ++digits;
            if (digit(i)) {
                roundUp = text[i] >= '5' ? 1 : 0;
            }
        }
    }
    // Counts digits on both sides of the point, so ".5" is valid and gives 5. Text without a
    // number gives 0, which places the database before the first step.
    if (digits == 0) {
        return 0;
    }
    return static_cast<int>(whole * 10 + tenth + roundUp);
}

std::string versionText(int tenths) {
    // Without this, -5 would print as "0.-5", because the remainder keeps the sign.
    if (tenths < 0) {
        tenths = 0;
    }
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

int expectedVersionTenths() {
    return versionTenths(kFilesVersion);
}

// Built on the first call and kept for the rest of the program, so the reference stays valid.
const std::vector<UpdateStep>& shippedUpdateSteps() {
    static const std::vector<UpdateStep> steps = makeSteps();
    return steps;
}

const std::vector<UtilityOperation>& shippedUtilityOperations() {
    static const std::vector<UtilityOperation> utilities = makeUtilities();
    return utilities;
}

// Starts from the current structure and undoes the steps above `tenths`, newest first. For 41 the
// first three blocks apply: exchkeys and the fields of 4.3 go and quan is 7 wide again, while
// expandthis stays. A version between two steps, such as 35, gives the structure of the step below
// it, 30.
SchemaDef structureAtVersion(int tenths) {
    SchemaDef s = currentSchema();
    s.version = tenths <= 0 ? std::string() : versionText(tenths);
    if (tenths < 44) {
        removeTable(s, "exchkeys");
    }
    if (tenths < 43) {
        removeField(s, "nutridat", "transfat");
        removeField(s, "nutridat", "addsug");
        removeField(s, "allergens", "usname");
    }
    if (tenths < 42) {
        for (auto& t : s.tables) {
            if (sameName(t.name, "recipelist")) {
                FieldDef& quan = t.fields[static_cast<std::size_t>(t.fieldIndex("quan"))];
                quan.width = 7;
                quan.decimals = 2;
            }
        }
    }
    if (tenths < 41) {
        removeField(s, "recipelist", "expandthis");
        removeView(s, "recipeedit");
    }
    if (tenths < 40) {
        removeField(s, "nutridat", "expandthis");
    }
    if (tenths < 30) {
        removeField(s, "recipegroup", "prefs");
        removeField(s, "recipegroup", "prodtype");
    }
    if (tenths < 20) {
        removeTable(s, "allergens");
        removeTable(s, "alookup");
        removeTable(s, "allergenlookup");
    }
    if (tenths < 10) {
        removeField(s, "nutridat", "shortdec");
        removeField(s, "nutridat", "fulldec");
        removeField(s, "recipegroup", "shortdec");
        removeField(s, "recipegroup", "fulldec");
        removeView(s, "ndecview");
        removeView(s, "rdecview");
    }
    return s;
}

// Step 42 calls this to repeat parts of the earlier steps, because steps at or below the stored
// version are skipped and a table may still lack one of their fields. Whatever is already there is
// left alone, except recipeedit, which is recorded again.
Status verifyOldStructures(Database& db) {
    // Each field on its own: a table may have one of a pair and not the other.
    ALMANOR_TRY(ensureField(db, "nutridat", "shortdec"));
    ALMANOR_TRY(ensureField(db, "nutridat", "fulldec"));
    ALMANOR_TRY(ensureField(db, "nutridat", "expandthis"));
    ALMANOR_TRY(ensureField(db, "recipegroup", "prefs"));
    ALMANOR_TRY(ensureField(db, "recipegroup", "shortdec"));
    ALMANOR_TRY(ensureField(db, "recipegroup", "fulldec"));
    ALMANOR_TRY(ensureField(db, "recipelist", "expandthis"));
    // The views follow the fields because makeView checks their columns against the tables as they
    // are now.
    ALMANOR_TRY(makeView(db, "recipeedit", true));
    ALMANOR_TRY(makeView(db, "ndecview", false));
    ALMANOR_TRY(makeView(db, "rdecview", false));
    ALMANOR_TRY(undeletePrintField(db));
    return widenQuantity(db);
}

namespace {

// Reads the catalog again after a utility's or step's transaction (after a
// rollback, as it is stored) and marks the event failed when the run or the
// reading failed.
Status afterTransaction(Database& db, Status status, UpgradeEvent& event) {
    // A step reloads the catalogue inside its transaction, so after a rollback the loaded one
    // could still list fields that were never stored. If both the run and this reload fail, the
    // error of the run is the one kept.
    Status reloaded = db.reloadCatalog();
    if (status && !reloaded) {
        status = reloaded.error();
    }
    if (!status) {
        event.ok = false;
        event.error = status.error();
    }
    return status;
}

void recordEvent(const UpgradeEvent& event, const UpgradeOptions& options, UpgradeReport& report) {
    report.events.push_back(event);
    if (options.progress) {
        options.progress(event);
    }
}

}  // namespace

// Each utility has its own transaction, so those before a failing one stay committed. The first
// failure ends the loop and the remaining utilities are not run.
bool runUtilities(Database& db, const std::vector<UtilityOperation>& utilities,
                  const UpgradeOptions& options, UpgradeReport& report) {
    for (const auto& utility : utilities) {
        UpgradeEvent event{UpgradeEvent::Kind::Utility, 0, utility.description, true, {}};
        // The lambda confines the early returns, and its transaction object is gone by the time
        // afterTransaction reads the catalogue again.
        Status status = [&]() -> Status {
            auto tx = Transaction::begin(db.connection());
            if (!tx) {
                return tx.error();
            }
            ALMANOR_TRY(utility.run(db));
            return tx->commit();
        }();
        status = afterTransaction(db, std::move(status), event);
        recordEvent(event, options, report);
        if (!event.ok) {
            report.utilitiesFailed = true;
            return false;
        }
    }
    return true;
}

void runUpdates(Database& db, int version, const std::vector<UpdateStep>& steps,
                const UpgradeOptions& options, UpgradeReport& report) {
    const int expected = report.expected;
    auto point = [&](const char* where, int stepVersion) {
        if (options.testPoint) {
            options.testPoint(std::string(where) + " " + versionText(stepVersion));
        }
    };
    // Holds nothing at first. The first due step acquires the lock and it is kept until this
    // function returns; when no step is due, no exclusive use is requested.
    UseLock exclusive;
    for (const auto& step : steps) {
        // From version 30 with 43 expected, this skips 10, 20 and 30 as done and 44 as too new,
        // and runs 40, 41, 42 and 43.
        if (step.version <= version || step.version > expected) {
            continue;
        }
        UpgradeEvent event{UpgradeEvent::Kind::Step, step.version, step.description, true, {}};
        Status status = [&]() -> Status {
            // Acquired inside the lambda so that a refused lock is reported as the failure of this
            // step, before its transaction begins.
            if (!exclusive.held()) {
                // Structure changes need the database to themselves.
                auto lock = UseLock::acquire(db.directory(), "", UseMode::Exclusive);
                if (!lock) {
                    return lock.error();
                }
                exclusive = std::move(*lock);
            }
            auto tx = Transaction::begin(db.connection());
            if (!tx) {
                return tx.error();
            }
            point("before", step.version);
            ALMANOR_TRY(step.run(db));
            // Written in the same transaction as the change, so the stored version and the
            // structure cannot get out of step if the run stops midway.
            ALMANOR_TRY(db.setComment(versionText(step.version)));
            point("inside", step.version);
            return tx->commit();
        }();
        status = afterTransaction(db, std::move(status), event);
        if (!status) {
            report.ok = false;
            report.failure = status.error();
            report.failedVersion = step.version;
        } else {
            point("after", step.version);
        }
        recordEvent(event, options, report);
        // Later steps build on this one, so the loop ends here. Steps committed before it remain,
        // and the next run starts again at the failed one.
        if (!event.ok) {
            return;
        }
    }
}

Result<UpgradeReport> verifyStructures(Database& db, const UpgradeOptions& options) {
    // A reference folder has its own tables: nothing of a data directory's is
    // checked or added to it.
    ALMANOR_TRY(requireDataDirectory(db));
    UpgradeReport report;
    // An expected version of 0 turns off both the test for a newer database and the steps, leaving
    // just the utilities.
    report.expected = options.expectedVersion.value_or(expectedVersionTenths());
    auto comment = db.comment();
    if (!comment) {
        return comment.error();
    }
    report.versionBefore = versionTenths(*comment);
    // Set now so that the early returns below report an unchanged version.
    report.versionAfter = report.versionBefore;

    report.newer = report.expected != 0 && report.versionBefore > report.expected;
    if (report.newer) {
        // Written by a later program: this build's utilities and steps know
        // nothing of its structure, so nothing is written to it.
        return report;
    }
    const auto& utilities =
        options.utilities != nullptr ? *options.utilities : shippedUtilityOperations();
    if (!utilities.empty()) {
        // A failed utility is noted in the report, but the steps still run.
        runUtilities(db, utilities, options, report);  // its result does not decide
    }
    if (report.expected == 0 || report.versionBefore >= report.expected) {
        return report;
    }
    const auto& steps = options.steps != nullptr ? *options.steps : shippedUpdateSteps();
    // A failing step does not become an error result: the caller gets a report with `ok` false and
    // has to check it.
    runUpdates(db, report.versionBefore, steps, options, report);
    // Read back from the database, so after a failure it shows the last committed step: starting
    // at 3.0 and failing in 42, versionAfter is 41.
    auto after = db.comment();
    if (!after) {
        return after.error();
    }
    report.versionAfter = versionTenths(*after);
    return report;
}

// Opens the database for this one check and hands back only the report; a failure to open is
// returned before anything is examined.
Result<UpgradeReport> verifyStructures(const std::filesystem::path& directory,
                                       const std::optional<CipherSettings>& cipher,
                                       const UpgradeOptions& options) {
    auto db = Database::open(directory, cipher);
    if (!db) {
        return db.error();
    }
    return verifyStructures(**db, options);
}

}  // namespace almanor::data
