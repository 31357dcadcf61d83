// A private INI file read and written in the manner of the Windows profile functions:
// sections and entry names match without regard to letter case, values are trimmed
// and lose one pair of enclosing quotes, comments start with ";". The file is UTF-8;
// its line endings are kept when it is rewritten.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace almanor::settings {

class IniFile {
  public:
    explicit IniFile(QString path) : path_(std::move(path)) {}

    // Reads the file. A missing file reads as empty; 0 on success, otherwise the
    // registry layer's result code (access denied when it cannot be opened).
    long load();
    // Writes the file, creating its folder; 0 on success or a result code.
    long save() const;

    std::optional<QString> value(const QString& section, const QString& entry) const;
    // The section's entry names in file order; nullopt when there is no such section.
    std::optional<QStringList> entries(const QString& section) const;
    void setValue(const QString& section, const QString& entry, const QString& value);
    bool removeValue(const QString& section, const QString& entry);

  private:
    // Index of the section's header line, or -1; `end` receives the index after its last line.
    qsizetype findSection(const QString& section, qsizetype& end) const;
    qsizetype findEntry(qsizetype begin, qsizetype end, const QString& entry) const;

    QString path_;
    QStringList lines_;
    QString eol_;
};

}  // namespace almanor::settings
