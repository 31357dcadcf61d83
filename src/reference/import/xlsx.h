// Reading the sheets of an XLSX workbook (Office Open XML) without a
// spreadsheet program: the zip archive through libzip; the sheets and the
// shared strings parsed through expat as they unpack (never held whole), the
// small parts (the list of sheets, its relations, the styles) through pugixml. Cells give their
// text as shown: shared and inline strings, numbers in plain decimal form (at most 15 significant
// digits, never an exponent), formula results as stored; empty cells are empty.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/result.h"
#include "reference/import/table.h"

namespace almanor::reference {

struct XlsxLimits {
    // One part unpacked (a sheet, the strings). Sheets stream, so this bounds the time a zip
    // bomb takes, not memory: a sheet of 30,000 foods and 250 columns unpacks to about 270 MiB.
    std::size_t maxPartBytes = std::size_t{1} << 30;
    std::size_t maxTotalBytes = std::size_t{3} << 29;       // every part read, unpacked
    std::size_t maxWholePartBytes = std::size_t{16} << 20;  // a small part, read whole
    std::size_t maxCells = 40'000'000;                      // cells holding text, per sheet
    std::size_t maxCellBytes = std::size_t{1} << 20;        // text of one cell
};

class Workbook {
  public:
    // Opens a workbook and reads its list of sheets and its shared strings.
    // Refusals (InvalidArgument unless the file is missing or unreadable) name
    // the file: not a zip archive, a zip archive that is not a workbook, a part
    // that unpacks beyond the limits, a part that is not well-formed XML, that
    // declares a document type or nests too deep, a cell beyond the limits
    // (naming its sheet, row and column).
    static data::Result<std::unique_ptr<Workbook>> open(const std::filesystem::path& file,
                                                        const XlsxLimits& limits = {});
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    const std::vector<std::string>& sheetNames() const { return sheetNames_; }
    // The sheet of that name (exact), rows numbered as the sheet numbers them.
    data::Result<Table> sheet(std::string_view name);

    struct Impl;

  private:
    explicit Workbook(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    std::vector<std::string> sheetNames_;
};

// A number as a spreadsheet stores it ("1.2E-3", "0.30000000000000004") in
// plain decimal form with at most 15 significant digits ("0.0012", "0.3").
std::string plainNumber(std::string_view stored);

}  // namespace almanor::reference
