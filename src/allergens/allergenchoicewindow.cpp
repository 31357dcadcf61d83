/*
 * Shows the allergens as a list with a tick or cross per row and passes clicks, the space bar and
 * the buttons on to the rules object, which holds the real state. After each change the pictures
 * are redrawn from the rules' entries. List rows and entries are matched by index, so both must
 * keep the same order and init must fill the rules before the list. The flag applying_ marks the
 * window's own writes, so that the reset they announce is not taken for a change made by the tree.
 */
#include "allergens/allergenchoicewindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

#include "allergens/screen_parts.h"
#include "allergens/texts.h"

namespace almanor::allergens {

namespace {

// Holds the tick as a plain bool beside the icon, since the state cannot be read back from a
// picture.
constexpr int kTickRole = Qt::UserRole + 1;

QIcon drawnMark(bool tick) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(tick ? QColor(0, 140, 0) : QColor(200, 0, 0), 2.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    if (tick) {
        QPainterPath path;
        path.moveTo(3, 8.5);
        path.lineTo(6.5, 12);
        path.lineTo(13, 3.5);
        painter.drawPath(path);
    } else {
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
    }
    return QIcon(pixmap);
}

}  // namespace

// Drawn at the first call and then shared. It cannot be a namespace-level constant, because a
// QPixmap needs the application object to exist first.
QIcon AllergenChoiceWindow::tickPicture() {
    static const QIcon icon = drawnMark(true);
    return icon;
}

QIcon AllergenChoiceWindow::crossPicture() {
    static const QIcon icon = drawnMark(false);
    return icon;
}

// The item id is just remembered here; the rules and the controls come into being in init, so the
// accessors return null until then.
AllergenChoiceWindow::AllergenChoiceWindow(const app::ScreenContext& context, app::BaseForm* owner,
                                           std::int64_t itemId, bool callerIsRecipe)
    : BaseForm(context, owner), firstItem_(itemId), callerIsRecipe_(callerIsRecipe) {
    // Each kind keeps its own remembered place.
    setObjectName(QStringLiteral("allergens") +
                  (callerIsRecipe ? QStringLiteral("R") : QStringLiteral("I")));
    setWindowTitle(callerIsRecipe ? texts::recipeAllergensList()
                                  : texts::ingredientAllergensList());
    formType = QStringLiteral("allergens");
    closeWithOwner(*this, owner);
}

// Fails without a workspace, before anything is built. The rules must exist before the signals are
// connected, as the handlers use them unchecked.
bool AllergenChoiceWindow::init() {
    data::Workspace* workspace = dataWorkspace();
    if (workspace == nullptr) {
        return false;
    }
    rules_ = std::make_unique<AllergenChoiceRules>(*workspace, callerIsRecipe_, notifier());

    itemName_ = new QLabel(this);
    itemName_->setObjectName(QStringLiteral("Label1"));
    QFont font = itemName_->font();
    font.setBold(true);
    itemName_->setFont(font);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("List1"));
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    clear_ = makeButton(this, tr("Clear"), QStringLiteral("cmdClear"));
    ok_ = makeButton(this, tr("OK"), QStringLiteral("cmdOK"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(itemName_);
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clear_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    setMinimumSize(260, 380);

    connect(list_, &QListWidget::itemClicked, this, &AllergenChoiceWindow::rowClicked);
    // Lets eventFilter see the space bar before the list handles it.
    list_->installEventFilter(this);
    connect(clear_, &QPushButton::clicked, this, &AllergenChoiceWindow::clearClicked);
    connect(ok_, &QPushButton::clicked, this, &AllergenChoiceWindow::okClicked);
    if (app::WorkspaceNotifier* n = notifier()) {
        connect(n, &app::WorkspaceNotifier::rowsReset, this,
                &AllergenChoiceWindow::assignmentsReset);
    }

    rules_->fill();
    for (const AllergenChoiceRules::Entry& entry : rules_->entries()) {
        auto* item = new QListWidgetItem(entry.name, list_);
        // The allergen id travels with the row, although the handlers here go by row number.
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(entry.allergen));
    }
    showItem(firstItem_);
    return true;
}

// Clearing the selection keeps the multi-selection list from highlighting clicked rows, so the
// picture alone tells the state. The loop stops at the shorter of list and entries.
void AllergenChoiceWindow::showPictures() {
    const auto& entries = rules_->entries();
    const QSignalBlocker blocker(list_);
    list_->clearSelection();
    for (int row = 0; row < list_->count() && row < static_cast<int>(entries.size()); ++row) {
        QListWidgetItem* item = list_->item(row);
        const bool ticked = entries[static_cast<std::size_t>(row)].ticked;
        item->setIcon(ticked ? tickPicture() : crossPicture());
        item->setData(kTickRole, ticked);
    }
}

bool AllergenChoiceWindow::isTicked(int row) const {
    const QListWidgetItem* item = list_->item(row);
    return item != nullptr && item->data(kTickRole).toBool();
}

// Showing another item first writes the old item's ticks, which can announce a reset of the
// assignments straight back to this window; applying_ makes assignmentsReset ignore it. On an
// error the name and pictures of the previous item stay on screen.
void AllergenChoiceWindow::showItem(std::int64_t itemId) {
    applying_ = true;
    auto status = rules_->showItem(itemId);
    applying_ = false;
    if (!status) {
        reportUnexpected(status.error(), QStringLiteral("allergens.setallergens"));
        return;
    }
    itemName_->setText(rules_->itemName());
    showPictures();
}

void AllergenChoiceWindow::applyTicks() {
    applying_ = true;
    auto status = rules_->applyTicks();
    applying_ = false;
    if (!status) {
        reportUnexpected(status.error(), QStringLiteral("allergens.updateallergens"));
    }
}

void AllergenChoiceWindow::assignmentsReset(const QString& alias) {
    // The tree discarded or saved its changes: show what its buffer holds.
    if (applying_ || alias.compare(QString::fromStdString(AllergenChoiceRules::kAssignments),
                                   Qt::CaseInsensitive) != 0) {
        return;
    }
    // True keeps the ticks the user has changed but not yet applied; a plain re-read would lose
    // them.
    rules_->reread(true);
    showPictures();
}

// QListWidget::row gives -1 for an item that is not in the list, which must not be cast to an
// unsigned index.
void AllergenChoiceWindow::rowClicked(QListWidgetItem* item) {
    const int row = list_->row(item);
    if (row < 0) {
        return;
    }
    rules_->toggle(static_cast<std::size_t>(row));
    showPictures();
}

bool AllergenChoiceWindow::eventFilter(QObject* watched, QEvent* event) {
    // The space bar swaps the current row's picture, as a click does.
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        if (QListWidgetItem* item = list_->currentItem()) {
            rowClicked(item);
        }
        // The key is swallowed even when no row is current, so the list does not also run its own
        // selection handling for it.
        return true;
    }
    return BaseForm::eventFilter(watched, event);
}

// Crosses every row on screen and writes nothing; the assignment rows go when the ticks are next
// applied.
void AllergenChoiceWindow::clearClicked() {
    rules_->clear();
    showPictures();
}

void AllergenChoiceWindow::okClicked() {
    applyTicks();
    closeFrame(*this);
}

}  // namespace almanor::allergens
