/*
 * Shows a recipe's calculated figures in two windows, one with percentages as text and one with a
 * nutrient table. Each window builds its view in Init and draws it once there; later update calls
 * redraw it and therefore need Init to have run. The views only read from the recipe and change
 * nothing in it.
 */
#include "recipes/resultforms.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/widgets/autotext.h"
#include "data/nutrients.h"
#include "recipes/texts.h"

namespace almanor::recipes {

namespace {

// Trimmed here, so that UpdateRecipe compares and shows the figures without padding.
QString fromStd(const std::string& text) {
    return QString::fromStdString(text).trimmed();
}

// The button closes the frame around the form, not the form itself. If the form has no frame or is
// of another type, a click does nothing.
QPushButton* closeButtonFor(QWidget* form) {
    auto* button = new QPushButton(CS_CLOSE, form);
    button->setObjectName(QStringLiteral("cmdclose"));
    // Inside a dialog, an auto-default button could be pressed by Enter; this prevents that.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, form, [form] {
        if (auto* base = qobject_cast<app::cvbaseform*>(form); base && base->frame()) {
            base->frame()->close();
        }
    });
    return button;
}

}  // namespace

// ------------------------------------------------------------------ displays

PercentView::PercentView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    display_ = new app::AutoText(this);
    display_->setObjectName(QStringLiteral("percenttext"));
    layout->addWidget(display_);
}

void PercentView::UpdateDisplay(const calc::Recipe& recipe) {
    display_->setText(QString::fromStdString(calc::percentDisplayText(recipe.TempWeights())));
}

TotalsView::TotalsView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    weight_ = new QLabel(this);
    weight_->setObjectName(QStringLiteral("lblweight"));
    layout->addWidget(weight_);
    // There is one row per entry of kNutrientFields, and the row number later serves as the index
    // into both lists of totals. Their order must therefore match that of the fields.
    table_ = new QTableWidget(static_cast<int>(data::kNutrientFields.size()), 3, this);
    table_->setObjectName(QStringLiteral("totalsgrid"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Nutrient"), QStringLiteral("Total"), QStringLiteral("Per 100 g")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    for (int row = 0; row < table_->rowCount(); ++row) {
        const data::NutrientField& field = data::kNutrientFields[static_cast<std::size_t>(row)];
        // The length is passed along with the data, so the text needs no terminating zero. A unit
        // is added in brackets: "Energy" with "kJ" becomes "Energy (kJ)", and without a unit the
        // caption stays bare.
        QString caption =
            QString::fromUtf8(field.caption.data(), static_cast<qsizetype>(field.caption.size()));
        if (!field.unit.empty()) {
            caption +=
                QStringLiteral(" (") +
                QString::fromUtf8(field.unit.data(), static_cast<qsizetype>(field.unit.size())) +
                QLatin1Char(')');
        }
        table_->setItem(row, 0, new QTableWidgetItem(caption));
        // A table cell has no item until one is set. Creating both number cells here lets
        // UpdateRecipe and the text getters use them without a null test.
        for (int column : {1, 2}) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(row, column, item);
        }
    }
    layout->addWidget(table_);
}

// Values are matched to rows by position, and a list that is too short leaves the remaining cells
// blank: with 3 totals, rows 0 to 2 are filled and row 3 onwards is empty. The weight is shown
// with two decimals, so 1250 reads "1250.00 g".
void TotalsView::UpdateRecipe(const calc::Recipe& recipe) {
    weight_->setText(QStringLiteral("Total weight: %1 g")
                         .arg(QString::fromStdString(recipe.TotalWeight().toFixed(2))));
    const auto& totals = recipe.FieldTotals();
    const auto& per100 = recipe.Per100Totals();
    for (int row = 0; row < table_->rowCount(); ++row) {
        const auto index = static_cast<std::size_t>(row);
        const QString total = index < totals.size() ? fromStd(totals[index]) : QString();
        const QString hundred = index < per100.size() ? fromStd(per100[index]) : QString();
        // Only cells whose text differs are written, which spares the table needless change
        // signals and repaints.
        if (table_->item(row, 1)->text() != total) {
            table_->item(row, 1)->setText(total);
        }
        if (table_->item(row, 2)->text() != hundred) {
            table_->item(row, 2)->setText(hundred);
        }
    }
}

// The position is a table row and must lie from 0 to one less than the row count; outside that the
// table returns a null item.
QString TotalsView::totalText(int position) const {
    return table_->item(position, 1)->text();
}

QString TotalsView::per100Text(int position) const {
    return table_->item(position, 2)->text();
}

// ------------------------------------------------------------------ windows

percentform::percentform(const app::ScreenContext& context, app::cvbaseform* owner,
                         const calc::Recipe& recipe, const QString& name)
    : cvbaseform(context, owner), recipe_(recipe), name_(name) {
    setObjectName(QStringLiteral("percentform"));
    HelpContextID = kHelpTopic;
    lTrackInstance = false;
    SkipCleanup = true;
    resize(420, 300);
}

bool percentform::Init() {
    auto* layout = new QVBoxLayout(this);
    view_ = new PercentView(this);
    layout->addWidget(view_, 1);
    close_ = closeButtonFor(this);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close_);
    layout->addLayout(row);
    // This comes last because it draws into view_, which must exist by then.
    UpdateDisplay(name_);
    return true;
}

// The name is kept and put in the form's title, then copied to the frame when that is a separate
// window. Without a frame only the form's own title changes.
void percentform::SetCaption(const QString& name) {
    name_ = name;
    setWindowTitle(PERCENTFORM_CAPTION + QStringLiteral(": ") + name);
    if (QWidget* window = frame(); window != nullptr && window != this) {
        window->setWindowTitle(windowTitle());
    }
}

// Only the name is passed in; the figures come from the recipe given at construction.
void percentform::UpdateDisplay(const QString& name) {
    SetCaption(name);
    view_->UpdateDisplay(recipe_);
}

totalsform::totalsform(const app::ScreenContext& context, app::cvbaseform* owner,
                       const calc::Recipe& recipe, const QString& name)
    : cvbaseform(context, owner), recipe_(recipe), name_(name) {
    setObjectName(QStringLiteral("totalsform"));
    HelpContextID = kHelpTopic;
    lTrackInstance = false;
    SkipCleanup = true;
    resize(420, 480);
}

bool totalsform::Init() {
    auto* layout = new QVBoxLayout(this);
    view_ = new TotalsView(this);
    layout->addWidget(view_, 1);
    close_ = closeButtonFor(this);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close_);
    layout->addLayout(row);
    UpdateRecipe(recipe_, name_);
    return true;
}

void totalsform::SetCaption(const QString& name) {
    name_ = name;
    setWindowTitle(TOTALSFORM_CAPTION + QStringLiteral(": ") + name);
    if (QWidget* window = frame(); window != nullptr && window != this) {
        window->setWindowTitle(windowTitle());
    }
}

// Draws the recipe passed in and leaves recipe_ as it is, unlike percentform, which reads its own
// member. Init passes recipe_ for the first drawing.
void totalsform::UpdateRecipe(const calc::Recipe& recipe, const QString& name) {
    SetCaption(name);
    view_->UpdateRecipe(recipe);
}

}  // namespace almanor::recipes
