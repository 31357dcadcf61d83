// The rules of the "Export" screen, without pixels: what goes out (the whole
// book, or the ingredient and the recipe selected in the trees, with what
// their lines need), as what (one JSON document, or the CSV files for
// spreadsheets in a folder), where to (chosen through the interaction's file
// and folder dialogs), and the export itself with its messages. Tests drive
// it directly; the window (exportwindow.h) shows what it holds.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace almanor::data {
class Workspace;
}

namespace almanor::app {
class Interaction;
}

namespace almanor::exchange {

enum class ExportScope { WholeBook, Selected };
enum class ExportFormat { Json, CsvFolder };

// The items chosen in the trees, with their names for the screen.
struct ChosenItems {
    std::vector<std::int64_t> ingredients;
    std::vector<std::int64_t> recipes;
    QStringList names;
    bool empty() const { return ingredients.empty() && recipes.empty(); }
};

// What the rules ask of the screens around them.
struct ExportNeighbours {
    // The titles of other screens holding unsaved changes to the book.
    std::function<QStringList()> screensHoldingChanges;
    // The ingredient and recipe selected in the trees now.
    std::function<ChosenItems()> chosenItems;
};

class ExportRules {
  public:
    ExportRules(app::Interaction& ui, data::Workspace& workspace, QString dataDirectory,
                ExportNeighbours neighbours);

    ExportScope scope() const { return scope_; }
    void setScope(ExportScope scope) { scope_ = scope; }
    ExportFormat format() const { return format_; }
    // A change of format forgets the target (a file is no folder).
    void setFormat(ExportFormat format);
    const QString& target() const { return target_; }
    void setTarget(const QString& target) { target_ = target; }

    // Reads the trees' selection again; what "Selected items" exports.
    void refreshChosen();
    const ChosenItems& chosen() const { return chosen_; }

    // The save dialog (JSON) or the folder dialog (CSV); false when the user
    // cancelled, the target then stays.
    bool chooseTarget();

    // Whether "Export" can run: a target is chosen.
    bool ready() const;

    // Reads the trees' selection again and writes the export; every refusal and the success are
    // told through the interaction. False when nothing was written.
    bool exportNow();

  private:
    bool refuse(const QString& text);

    app::Interaction& ui_;
    data::Workspace& workspace_;
    QString dataDirectory_;
    ExportNeighbours neighbours_;
    ExportScope scope_ = ExportScope::WholeBook;
    ExportFormat format_ = ExportFormat::Json;
    QString target_;
    ChosenItems chosen_;
};

}  // namespace almanor::exchange
