/*
 * Turns a stored recipe or ingredient into a PDF. startPrinting checks the folder, the companion
 * and the target and opens the workspace; a layout is then loaded, filled with the stored data as
 * HTML and handed to runCompanion. A step that fails ends the run with its exit code, so the
 * companion starts only once the whole HTML exists.
 */
#include "cli/report_command.h"
#include "data/program_folder.h"

#include <ctime>
#include <string>
#include <variant>

#include "cli/commands.h"
#include "cli/report_program.h"
#include "data/workspace.h"
#include "reports/core/reportinputs.h"
#include "reports/core/reporttemplate.h"
#include "reports/core/template_files.h"

namespace almanor::cli {

namespace {

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Ten characters such as "31/12/2024" and the closing zero fit into the 16 bytes.
    char text[16];
    std::strftime(text, sizeof text, "%d/%m/%Y", &local);
    return text;
}

// Removes every '^', so "Rye^ bread" becomes "Rye bread". Only the PDF title is treated this way;
// the report data goes to the renderer unchanged.
std::string withoutMarks(std::string text) {
    std::erase(text, '^');
    return text;
}

}  // namespace

int runReport(const ReportRequest& request, const std::optional<data::CipherSettings>& cipher,
              std::ostream& out, std::ostream& err) {
    PrintingStart start = startPrinting(request.directory, cipher, request.pdf, err);
    if (start.exitCode != kExitOk) {
        return start.exitCode;
    }
    // The workspace belongs to start, which must therefore live as long as this reference is used.
    data::Workspace& workspace = *start.workspace;

    const auto folders = reports::templateFolders(request.templates, data::runningProgramFolder());
    auto layout = reports::loadTemplate(request.kind, folders);
    if (auto* fault = std::get_if<reports::TemplateError>(&layout)) {
        return layoutRefused(err, *fault);
    }
    const std::string& templateText = std::get<std::string>(layout);

    // Both branches fill the same variant, so one test after them catches a layout fault of either
    // kind of report.
    std::variant<std::string, reports::TemplateError> html;
    std::string title;
    if (request.kind == reports::ReportKind::Ingredient) {
        auto report = reports::storedIngredientReport(workspace, request.id);
        if (!report) {
            return refuse(err, report.error());
        }
        html = reports::renderIngredientReport(templateText, *report, today());
        title = withoutMarks(report->name);
    } else {
        auto report = reports::storedRecipeReport(workspace, request.id, request.kind);
        if (!report) {
            return refuse(err, report.error());
        }
        html = reports::renderRecipeReport(templateText, *report, today());
        title = withoutMarks(report->recipeName);
    }
    if (auto* fault = std::get_if<reports::TemplateError>(&html)) {
        return layoutRefused(err, *fault);
    }
    title += " - " + std::string(reports::reportTitle(request.kind));
    CompanionJob job;
    job.program = start.program;
    job.pdf = request.pdf;
    job.keptFolders = {request.directory};
    // The same folder list as for loading the template, so that the companion is pointed at the
    // folder that holds this layout.
    job.layoutFolder = reports::folderHolding(reports::templateFileName(request.kind), folders);
    job.arguments = {"--page-size", request.pageSize, "--title", title};
    const int code = runCompanion(job, std::get<std::string>(html), err);
    if (code == kExitOk) {
        out << "Wrote " << request.pdf.string() << "\n";
    }
    return code;
}

}  // namespace almanor::cli
