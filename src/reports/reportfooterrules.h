// The rules of the footer texts screen over its private workspace: the first
// live `repparams` row, opened with optimistic table buffering; "Section A"
// is `codetail`, "Section B" `disclaimer`. When the table holds no row, the
// first save adds one (its id from the key table), so the texts have a home.
#pragma once

#include <QString>

#include "data/result.h"
#include "data/workspace.h"
#include "ui/interaction.h"

namespace almanor::reports {

class ReportFooterRules {
  public:
    static constexpr const char* kAlias = "repparams";

    // `workspace` holds (or will hold) `repparams` under kAlias.
    explicit ReportFooterRules(data::Workspace& workspace);

    // Opens the cursor unless the workspace has it, and goes to the first row.
    data::Status open();
    bool hasRow() const;

    // Section A (`codetail`) and Section B (`disclaimer`).
    QString companyDetails() const;
    QString disclaimer() const;
    data::Status setCompanyDetails(const QString& text);
    data::Status setDisclaimer(const QString& text);

    // Any field of the row, or its deletion mark, differs from the stored
    // row; without a row, a text was typed.
    bool hasChanges() const;
    // Stores the row (adding it when there is none), overwriting changes that
    // others made meanwhile. On failure every change stays pending.
    data::Status save();
    // Drops the pending changes.
    void discard();

    // Whether the screen may close: asks "Save Changes" when something changed.
    bool mayClose(app::Interaction& ui);

  private:
    data::Cursor* cursor() const;

    data::Workspace& workspace_;
    // Typed while the table holds no row.
    QString newCompanyDetails_;
    QString newDisclaimer_;
};

}  // namespace almanor::reports
