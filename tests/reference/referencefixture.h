// Reference folders for the tests of the reference screens: a plain database
// of the reference layout (`foodgroups`, `nutridat`, `ndnotes`, `nlookup`)
// made by the store's own data-directory builder, with the groups, foods and
// notes a test names.
#pragma once

#include <QDir>
#include <QString>
#include <QtGlobal>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/datadir.h"
#include "data/schema.h"
#include "data/workspace.h"
#include "ingredients/ingredienttreerules.h"
#include "reference/referencetreerules.h"

namespace almanor::reference::testing {

struct RefGroup {
    std::int64_t id;
    std::int64_t parent;
    std::string name;
    int image = ingredients::kImageReferenceGroup;
};
struct RefFood {
    std::int64_t id;
    std::int64_t parent;
    std::string name;
    std::string protein;  // the `prot` value text
    int image = ingredients::kImageReferenceFood;
    std::string code = "";  // the food's code in its table (`foodcode`)
};
struct RefNote {
    std::int64_t food;
    std::string kind;  // "DESC", "COMM" or a nutrient's code
    std::string content;
};

inline constexpr data::CursorOptions kDirect{false, data::Buffering::None, ""};

// Cereals > Flours > Wheat flours (Wholemeal flour, White flour);
// Vegetables (Carrots, raw; Parsnip, the only food without a code); a food
// without a group (Mystery food).
inline std::vector<RefGroup> standardGroups() {
    return {{1, 0, "Cereals"}, {2, 1, "Flours"}, {3, 2, "Wheat flours"}, {4, 0, "Vegetables"}};
}
inline std::vector<RefFood> standardFoods() {
    const int food = ingredients::kImageReferenceFood;
    return {{101, 3, "Wholemeal flour", "12.7", food, "11-101"},
            {102, 3, "White flour", "(9.4)", food, "11-102"},
            {201, 4, "Carrots, raw", "0.6", food, "13-201"},
            {202, 4, "Parsnip", "Tr"},
            {301, 0, "Mystery food", "N", food, "99-301"}};
}
inline std::vector<RefNote> standardNotes() {
    return {{101, "DESC", "Stoneground, 100% extraction"}, {101, "prot", "Kjeldahl nitrogen x 5.7"},
            {101, "COMM", "Average of 4 samples"},         {101, "fat", "Soxhlet"},
            {101, "XYZ", "A code without a name"},         {201, "COMM", "Flesh only"}};
}

// Adds a row to a cursor of direct writes.
inline data::Status addRow(data::Cursor& cursor,
                           const std::vector<std::pair<std::string, data::Value>>& fields) {
    ALMANOR_TRY(cursor.append());
    for (const auto& [name, value] : fields) {
        ALMANOR_TRY(cursor.replace(name, value));
    }
    return {};
}

// Makes `folder` (created when missing, must be empty) a reference folder.
inline bool makeReferenceFolder(const QString& folder,
                                const std::vector<RefGroup>& groups = standardGroups(),
                                const std::vector<RefFood>& foods = standardFoods(),
                                const std::vector<RefNote>& notes = standardNotes(),
                                const std::optional<data::CipherSettings>& cipher = {}) {
    QDir().mkpath(folder);
    data::InitOptions options;
    options.schema = &data::referenceSchema();
    options.cipher = cipher;
    options.addRows = [&](data::Workspace& ws) -> data::Status {
        auto g = ws.use("foodgroups", "", kDirect);
        auto n = ws.use("nutridat", "", kDirect);
        auto d = ws.use("ndnotes", "", kDirect);
        if (!g || !n || !d) {
            return data::makeError(data::ErrorCode::NotFound, "a reference table is missing");
        }
        for (const RefGroup& row : groups) {
            ALMANOR_TRY(addRow(**g, {{"id", data::Value(row.id)},
                                     {"parentid", data::Value(static_cast<double>(row.parent))},
                                     {"name", data::Value(row.name)},
                                     {"image", data::Value(static_cast<double>(row.image))}}));
        }
        for (const RefFood& row : foods) {
            ALMANOR_TRY(addRow(**n, {{"id", data::Value(row.id)},
                                     {"parentid", data::Value(static_cast<double>(row.parent))},
                                     {"name", data::Value(row.name)},
                                     {"image", data::Value(static_cast<double>(row.image))},
                                     {"prot", data::Value(row.protein)},
                                     {"shortdec", data::Value(row.name + " (M&W)")},
                                     {"foodcode", data::Value(row.code)}}));
        }
        for (const RefNote& row : notes) {
            ALMANOR_TRY(addRow(**d, {{"ndid", data::Value(row.food)},
                                     {"ndacro", data::Value(row.kind)},
                                     {"content", data::Value(row.content)}}));
        }
        return {};
    };
    const data::Status status =
        data::initDirectory(std::filesystem::path(folder.toStdString()), options);
    if (!status) {
        qWarning("no reference folder in %s: %s", qPrintable(folder),
                 status.error().describe().c_str());
    }
    return static_cast<bool>(status);
}

// The reference tree's workspace over a folder, with the screen's cursors.
inline std::unique_ptr<data::Workspace> referenceWorkspace(const QString& folder) {
    auto ws = data::Workspace::open(std::filesystem::path(folder.toStdString()), std::nullopt);
    if (!ws) {
        qFatal("cannot open the reference workspace: %s", ws.error().describe().c_str());
    }
    const data::CursorOptions buffered{false, data::Buffering::OptimisticTable, "name"};
    (void)(*ws)->use("foodgroups", "foodgroups", buffered);
    (void)(*ws)->use(
        "nutridat", "nutridat",
        {false, data::Buffering::OptimisticTable, "name", ingredients::TreeRules::nodeFields()});
    return std::move(*ws);
}

}  // namespace almanor::reference::testing
