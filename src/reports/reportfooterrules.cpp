/*
 * Edits two footer texts whether or not the table has a row yet: the getters, setters and change
 * check branch on hasRow(), using the buffered cursor row when there is one and two strings in
 * memory when there is none. save() needs an open cursor, which open() provides; it moves the
 * strings into a new row if necessary, then updates the table inside a transaction. discard()
 * empties both places, and mayClose() joins the change check to save().
 */
#include "reports/reportfooterrules.h"

#include "reports/texts.h"
#include "ui/texts.h"

namespace almanor::reports {

using data::Value;

ReportFooterRules::ReportFooterRules(data::Workspace& workspace) : workspace_(workspace) {}

data::Cursor* ReportFooterRules::cursor() const {
    return workspace_.cursor(kAlias);
}

data::Status ReportFooterRules::open() {
    if (cursor() == nullptr) {
        auto opened = workspace_.use(
            "repparams", kAlias, data::CursorOptions{false, data::Buffering::OptimisticTable, ""});
        if (!opened) {
            return opened.error();
        }
    }
    // Runs for a reused cursor too, so editing starts at the first row; an empty table leaves the
    // cursor at its end and hasRow() false.
    cursor()->goTop();
    return {};
}

bool ReportFooterRules::hasRow() const {
    data::Cursor* c = cursor();
    return c != nullptr && !c->eof();
}

QString ReportFooterRules::companyDetails() const {
    return hasRow() ? QString::fromStdString(cursor()->text("codetail")) : newCompanyDetails_;
}

QString ReportFooterRules::disclaimer() const {
    return hasRow() ? QString::fromStdString(cursor()->text("disclaimer")) : newDisclaimer_;
}

data::Status ReportFooterRules::setCompanyDetails(const QString& text) {
    if (!hasRow()) {
        // Held in memory until save() adds a row, since there is no row to replace a field in.
        newCompanyDetails_ = text;
        return {};
    }
    return cursor()->replace("codetail", Value(text.toStdString()));
}

data::Status ReportFooterRules::setDisclaimer(const QString& text) {
    if (!hasRow()) {
        newDisclaimer_ = text;
        return {};
    }
    return cursor()->replace("disclaimer", Value(text.toStdString()));
}

bool ReportFooterRules::hasChanges() const {
    if (!hasRow()) {
        return !newCompanyDetails_.isEmpty() || !newDisclaimer_.isEmpty();
    }
    data::Cursor* c = cursor();
    const data::FieldState deletion = c->deletionState();
    if (deletion == data::FieldState::Changed || deletion == data::FieldState::NewChanged) {
        return true;
    }
    // Compares values, not edit flags: a text changed from A to B and back to A counts as
    // unchanged.
    for (const auto& field : c->fields()) {
        if (c->value(field.name) != c->oldValue(field.name)) {
            return true;
        }
    }
    return false;
}

data::Status ReportFooterRules::save() {
    data::Cursor* c = cursor();
    if (c == nullptr) {
        return data::makeError(data::ErrorCode::NotFound, "repparams is not open");
    }
    if (!hasRow()) {
        // Fetched before append(), so a failure here leaves no half-filled row.
        auto id = workspace_.nextId("repparams");
        if (!id) {
            return id.error();
        }
        ALMANOR_TRY(c->append());
        ALMANOR_TRY(c->replace("id", Value(*id)));
        ALMANOR_TRY(c->replace("codetail", Value(newCompanyDetails_.toStdString())));
        ALMANOR_TRY(c->replace("disclaimer", Value(newDisclaimer_.toStdString())));
        // The row holds the texts now. If the update below fails, the next save() finds that row
        // through hasRow() and does not add a second.
        newCompanyDetails_.clear();
        newDisclaimer_.clear();
    }
    ALMANOR_TRY(workspace_.beginTransaction());
    auto stored = c->tableUpdate(true, true);
    if (!stored) {
        workspace_.rollback();
        return stored;
    }
    auto ended = workspace_.endTransaction();
    if (!ended) {
        return ended;
    }
    return {};
}

void ReportFooterRules::discard() {
    newCompanyDetails_.clear();
    newDisclaimer_.clear();
    if (data::Cursor* c = cursor()) {
        // Reverting can take away an added row, so the cursor is placed again afterwards.
        c->revert(true);
        c->goTop();
    }
}

bool ReportFooterRules::mayClose(app::Interaction& ui) {
    if (!hasChanges()) {
        return true;
    }
    app::Message question;
    question.icon = app::MessageIcon::Question;
    question.buttons = app::MessageButtons::YesNoCancel;
    question.title = app::texts::almanor();
    question.text = texts::saveChanges();
    switch (ui.ask(question)) {
        case app::Answer::Cancel:
            return false;
        case app::Answer::No:
            return true;
        default:
            break;
    }
    if (!save()) {
        ui.beep();
        ui.warning(app::texts::almanorProblem(), texts::couldNotUpdate());
        return false;
    }
    return true;
}

}  // namespace almanor::reports
