// The rules of the declarations screen (`declarations`): the full and the
// short declaration of one ingredient or recipe, edited as pending changes of
// the opening window's table (saved together with its row), and their
// previews with or without the automatic marking. The screen holds its own handle to the formatting
// table, so several declaration screens in one workspace never disturb each other.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

#include "allergens/core/bolding.h"
#include "data/workspace.h"
#include "ui/datagateway.h"

namespace almanor::allergens {

// Which of an item's two declarations.
enum class DeclarationKind {
    Full,   // `fulldec`
    Short,  // `shortdec`
};

class DeclarationsRules {
  public:
    // `table` is "NutriDat" or "RecipeGroup": a name beginning with "R"
    // serves recipes.
    DeclarationsRules(data::Workspace& workspace, const QString& table, std::int64_t itemId,
                      app::WorkspaceNotifier* notifier = nullptr);
    ~DeclarationsRules();
    DeclarationsRules(const DeclarationsRules&) = delete;
    DeclarationsRules& operator=(const DeclarationsRules&) = delete;

    bool servesRecipes() const { return servesRecipes_; }
    std::int64_t itemId() const { return itemId_; }
    // The alias of the opening window's table, "" when it has none.
    std::string tableAlias() const { return items_ != nullptr ? items_->alias() : std::string(); }
    // The alias of the formatting table's cursor of this screen.
    const std::string& lookupAlias() const { return lookupAlias_; }

    // Shows another item (or the same one afresh): what Cancel goes back to
    // is taken now.
    void showItem(std::int64_t itemId);
    // Whether the item's row is there.
    bool itemFound();
    // The item's name without trailing blanks.
    QString itemName();
    // The declaration for the edit box (line breaks as "\n").
    QString declaration(DeclarationKind kind = DeclarationKind::Full);
    // Stores the edit box's text (line breaks as CR LF) when it differs.
    data::Status setDeclaration(const QString& editText,
                                DeclarationKind kind = DeclarationKind::Full);
    // Puts both declarations back to what they were: the stored texts, or for
    // a row not stored yet, the texts when the item was shown. Nothing else of
    // the row changes.
    data::Status revertDeclaration();

    // What the preview shows for the edit box's text.
    QString preview(const QString& editText, bool autoAllergens);

    // The edit box's text and its form in the preview, both ways.
    static QString forEditing(const std::string& stored);
    static std::string forStoring(const QString& editText);

  private:
    // The item's row, read aside: the record pointer, which other screens
    // of the workspace rely on, never moves for a read.
    std::optional<data::RowView> itemRow();
    // Writes a field of the item's row and puts the pointer back.
    data::Status writeField(const std::string& field, const std::string& value);
    const WordTable& words();

    data::Workspace& workspace_;
    bool servesRecipes_;
    std::int64_t itemId_;
    app::WorkspaceNotifier* notifier_;
    data::Cursor* items_ = nullptr;
    std::int64_t itemRecord_ = 0;  // where the item's row was last found
    std::string lookupAlias_;
    data::Cursor* wordCursor_ = nullptr;
    WordTable words_;
    data::Status revertField(DeclarationKind kind);

    std::optional<std::string> shownDeclaration_;
    std::optional<std::string> shownShortDeclaration_;
};

}  // namespace almanor::allergens
