/*
 * Lets the user pick one row from a list of names and hands back its id. findItem reads the rows
 * with loadFindRows and passes them to findAmong, which fills a dialog, runs it and returns
 * result(). OK, a double click, Enter and the close box take the selected row; Cancel gives 0.
 * `finished_` marks the outcome as settled, so a later close event leaves it alone. Rows read here
 * carry no codes; only those a caller passes to findAmong can.
 */
#include "tree/finddialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "data/store_reads.h"
#include "tree/treenodes.h"
#include "ui/errorreport.h"
#include "ui/interaction.h"

namespace almanor::ingredients {

namespace {

// Qt::UserRole itself holds the row's id.
constexpr int kCodeRole = Qt::UserRole + 1;

// The list, whose typed search also looks at the rows' codes when no name
// begins with what was typed.
class FindList : public QListWidget {
  public:
    using QListWidget::QListWidget;

    // Runs the list's own name search first and judges by the current row whether it succeeded.
    // With Apple (code 1001) current and Banana (code 2002) below, typing 2 matches no name, so
    // the loop goes to Banana; a 0 typed in time makes the text 20 and stays there.
    void keyboardSearch(const QString& search) override {
        // The typed text grows within the keyboard interval, as the list's own search does.
        if (typed_.isValid() && typed_.elapsed() < QApplication::keyboardInputInterval()) {
            text_ += search;
        } else {
            text_ = search;
        }
        // Restarted at each call, so the interval counts from the last key and not from the first.
        typed_.start();
        QListWidget::keyboardSearch(search);
        const QListWidgetItem* current = currentItem();
        if (!hasCodes_ || text_.isEmpty() ||
            (current != nullptr && current->text().startsWith(text_, Qt::CaseInsensitive))) {
            return;
        }
        for (int i = 0; i < count(); ++i) {
            QListWidgetItem* row = item(i);
            // A row without a code gives an empty string here, which cannot begin with the
            // non-empty typed text.
            if (row->data(kCodeRole).toString().startsWith(text_, Qt::CaseInsensitive)) {
                setCurrentItem(row);
                scrollToItem(row);
                return;
            }
        }
    }
    void setHasCodes(bool hasCodes) { hasCodes_ = hasCodes; }

  private:
    QString text_;
    QElapsedTimer typed_;
    bool hasCodes_ = false;
};

}  // namespace

std::vector<FindRow> loadFindRows(data::Database& database, const QString& callType) {
    // "IM" lists the foods of the reference folder's database, which the
    // caller gives.
    data::Result<std::vector<data::IdName>> stored = std::vector<data::IdName>();
    if (callType.compare(QStringLiteral("IN"), Qt::CaseInsensitive) == 0 ||
        callType.compare(QStringLiteral("IM"), Qt::CaseInsensitive) == 0) {
        stored = data::ingredientNames(database);
    } else if (callType.compare(QStringLiteral("R"), Qt::CaseInsensitive) == 0) {
        stored = data::recipeNames(database);
    } else {
        return {};
    }
    if (!stored) {
        const data::Error& error = stored.error();
        // A non-zero engine code goes through as it is; otherwise 1 is added, so that an
        // enumerator of value 0 is not reported as 0.
        app::fatalError(error.engineCode != 0 ? error.engineCode : static_cast<int>(error.code) + 1,
                        QString::fromStdString(error.describe()), 0,
                        QStringLiteral("nutrifind.Init"));
        return {};
    }
    std::vector<FindRow> rows;
    rows.reserve(stored->size());
    for (const data::IdName& row : *stored) {
        // Names without trailing blanks, as the trees show them.
        QString name = QString::fromStdString(row.name);
        while (name.endsWith(QLatin1Char(' '))) {
            name.chop(1);
        }
        rows.push_back({row.id, name});
    }
    // Sorted after trimming, so the order follows the names as shown; rows whose names compare
    // equal keep the order they were read in.
    std::stable_sort(rows.begin(), rows.end(), [](const FindRow& a, const FindRow& b) {
        return TreeNodes::lessText(a.name, b.name);
    });
    return rows;
}

FindDialog::FindDialog(const QString& callType, std::vector<FindRow> rows, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("nutrifind"));
    setWindowTitle(tr("Find ") + (callType.startsWith(QLatin1Char('I'), Qt::CaseInsensitive)
                                      ? tr("Ingredient")
                                      : tr("Recipe")));
    // Two seconds to pick with a second click or to go on typing a name;
    // the program's intervals come back when the dialog goes.
    previousDoubleClick_ = QApplication::doubleClickInterval();
    // Both intervals belong to the whole application, so the old values are saved before being
    // replaced; FindList reads the keyboard one too.
    previousKeyboard_ = QApplication::keyboardInputInterval();
    QApplication::setDoubleClickInterval(kSearchInterval);
    QApplication::setKeyboardInputInterval(kSearchInterval);

    auto* list = new FindList(this);
    // Kept as FindList for setHasCodes(), which the QListWidget pointer `list_` does not offer.
    list_ = list;
    list_->setObjectName(QStringLiteral("lstitems"));
    list_->setUniformItemSizes(true);
    for (const FindRow& row : rows) {
        auto* item = new QListWidgetItem(row.name, list_);
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(row.id));
        if (!row.code.isEmpty()) {
            item->setData(kCodeRole, row.code);
            item->setToolTip(row.code);
            list->setHasCodes(true);
        }
    }
    // Enter or OK straight after opening then picks the first row; an empty list yields 0.
    if (list_->count() > 0) {
        list_->setCurrentRow(0);
    }
    okButton_ = new QPushButton(tr("OK"), this);
    okButton_->setObjectName(QStringLiteral("cmdok"));
    cancelButton_ = new QPushButton(tr("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("cmdcancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    layout->addLayout(buttons);
    resize(420, 480);

    connect(okButton_, &QPushButton::clicked, this, &FindDialog::choose);
    connect(list_, &QListWidget::itemDoubleClicked, this, &FindDialog::choose);
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        result_ = 0;
        finished_ = true;
        reject();
    });
}

FindDialog::~FindDialog() {
    QApplication::setDoubleClickInterval(previousDoubleClick_);
    QApplication::setKeyboardInputInterval(previousKeyboard_);
}

// A row can be current without being selected, and then counts as no choice.
std::int64_t FindDialog::selectedId() const {
    const QListWidgetItem* item = list_->currentItem();
    return item != nullptr && item->isSelected() ? item->data(Qt::UserRole).toLongLong() : 0;
}

void FindDialog::choose() {
    result_ = selectedId();
    finished_ = true;
    accept();
}

// Enter chooses here before QDialog could press a default button with it. Other keys go on to
// QDialog, where Escape rejects and leaves `result_` at 0.
void FindDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        choose();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FindDialog::closeEvent(QCloseEvent* event) {
    // The close box chooses too.
    if (!finished_) {
        finished_ = true;
        result_ = selectedId();
    }
    QDialog::closeEvent(event);
}

std::int64_t FindDialog::findItem(data::Database& database, const QString& callType,
                                  QWidget* parent) {
    return findAmong(loadFindRows(database, callType), callType, parent);
}

std::int64_t FindDialog::findAmong(std::vector<FindRow> rows, const QString& callType,
                                   QWidget* parent) {
    FindDialog dialog(callType, std::move(rows), parent);
    // What execDialog returns is not used: after the close box QDialog counts the run as rejected,
    // though result() may hold an id.
    app::ui().execDialog(dialog);
    return dialog.result();
}

}  // namespace almanor::ingredients
