// The find dialog: lists id and name of every stored row of the user's
// ingredients ("IN"), the reference foods ("IM") or the user's recipes ("R"),
// sorted by name, and returns the id of the one chosen, or 0. Typing moves to
// the first name that begins with the typed text; where the rows have codes
// (the reference foods' codes in their table), to the first code that begins
// with it when no name does.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

class QListWidget;
class QPushButton;

namespace almanor::data {
class Database;
}

namespace almanor::ingredients {

struct FindRow {
    std::int64_t id = 0;
    QString name;
    QString code = {};  // "" for none
};

// The stored, not deleted rows for a call type, sorted by name; empty (after
// the fatal-error routine) when the table cannot be read. Pending changes of
// any screen are not seen.
std::vector<FindRow> loadFindRows(data::Database& database, const QString& callType);

class FindDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kSearchInterval = 2000;  // ms, while the dialog is open

    FindDialog(const QString& callType, std::vector<FindRow> rows, QWidget* parent = nullptr);
    ~FindDialog() override;

    // The chosen id, or 0.
    std::int64_t result() const { return result_; }

    QListWidget* list() const { return list_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // Opens the dialog modal on the rows of `database` and returns its result.
    static std::int64_t findItem(data::Database& database, const QString& callType,
                                 QWidget* parent = nullptr);
    // The same over rows the caller read.
    static std::int64_t findAmong(std::vector<FindRow> rows, const QString& callType,
                                  QWidget* parent = nullptr);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::int64_t selectedId() const;
    void choose();

    QListWidget* list_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    std::int64_t result_ = 0;
    bool finished_ = false;
    int previousDoubleClick_ = 0;
    int previousKeyboard_ = 0;
};

}  // namespace almanor::ingredients
