// A detail window of the ingredient editor ("Individual Sugars",
// "Phytosterols", "Carotenoid Fractions", "Vitamin E Fractions"): more value
// boxes of the food shown, checked and written by the editor's rules.
#pragma once

#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class QLineEdit;
class QPushButton;

namespace almanor::ingredients {

class IngredientEditorWindow;
class ValueBox;

class DetailWindow : public QWidget {
    Q_OBJECT
  public:
    struct Row {
        std::string field;
        // Untranslated (see editor_pages.h); null: the catalogue's caption.
        const char* caption = nullptr;
    };
    DetailWindow(IngredientEditorWindow& editor, const QString& name, const QString& caption,
                 const std::vector<Row>& rows, bool withTotal);

    // Shows the editor's values afresh (and the total).
    void refresh(bool all = false);
    ValueBox* box(const std::string& field) const;
    QLineEdit* totalBox() const { return total_; }
    QPushButton* closeButton() const { return close_; }

  private:
    IngredientEditorWindow& editor_;
    std::vector<ValueBox*> boxes_;
    QLineEdit* total_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace almanor::ingredients
