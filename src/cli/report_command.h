// `almanor-cli report`: a stored recipe's standard or full report, or an
// ingredient's report, written as a PDF without the program's windows. The
// data and the HTML are made here (Qt-free); the companion program
// almanor-report, found beside almanor-cli, lays the HTML out into PDF pages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "data/ciphersettings.h"
#include "reports/core/reportdata.h"

namespace almanor::cli {

struct ReportRequest {
    std::filesystem::path directory;
    reports::ReportKind kind = reports::ReportKind::Standard;
    std::int64_t id = 0;  // the recipe's, or the ingredient's for the ingredient report
    std::filesystem::path pdf;
    std::filesystem::path templates;  // the business's own layouts; "" for the shipped ones
    std::string pageSize = "A4";
};

// Returns an exit code of commands.h; messages go to `err`.
int runReport(const ReportRequest& request, const std::optional<data::CipherSettings>& cipher,
              std::ostream& out, std::ostream& err);

}  // namespace almanor::cli
