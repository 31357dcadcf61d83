/*
 * Keeps an INI file as a plain list of lines, so that comments, blank lines and unknown text
 * survive a rewrite. load() fills the list and picks the line ending, lookups and edits work on
 * the list alone, and save() writes it back. load() has to come first: before it both the list and
 * the line ending are empty. Lookups find the section's line range first and then search for the
 * entry inside it.
 */
#include "settings/inifile.h"

#include "settings/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace almanor::settings {

namespace {

// The name is what stands between "[" and the first "]", trimmed, so "[ windowpos ] x" gives
// "windowpos". A line with "[" but no "]" is no header and stays part of the section above it.
bool isSectionLine(const QString& line, QString* name = nullptr) {
    const QString t = line.trimmed();
    if (!t.startsWith(u'[')) {
        return false;
    }
    const qsizetype close = t.indexOf(u']');
    if (close < 0) {
        return false;
    }
    if (name != nullptr) {
        *name = t.mid(1, close - 1).trimmed();
    }
    return true;
}

// Splits "entry = value"; false for comments, blank lines and lines without "=".
bool splitEntry(const QString& line, QString& entry, QString& value) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';')) {
        return false;
    }
    const qsizetype eq = t.indexOf(u'=');
    // Covers both a missing "=" (-1) and an empty name before it (0). Only the first "=" splits,
    // so "a=b=c" gives the value "b=c".
    if (eq <= 0) {
        return false;
    }
    entry = t.left(eq).trimmed();
    value = t.mid(eq + 1).trimmed();
    // The size check keeps a value that is one lone quote from being taken as both the opening and
    // the closing one.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        value = value.mid(1, value.size() - 2);
    }
    return true;
}

}  // namespace

long IniFile::load() {
    lines_.clear();
#ifdef Q_OS_WIN
    eol_ = QStringLiteral("\r\n");
#else
    eol_ = QStringLiteral("\n");
#endif
    QFile file(path_);
    if (!file.exists()) {
        return kRegSuccess;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return kRegAccessDenied;
    }
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark left in the first line would keep a header there from being recognised.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    // One CRLF anywhere is enough to have every line written with CRLF.
    if (text.contains(QStringLiteral("\r\n"))) {
        eol_ = QStringLiteral("\r\n");
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines_ = text.split(u'\n');
    // "a\nb\n" splits into "a", "b" and "". Without this step each load and save would add a blank
    // line, as save() ends every line with a break.
    if (!lines_.isEmpty() && lines_.back().isEmpty()) {
        lines_.removeLast();  // the final line break
    }
    return kRegSuccess;
}

long IniFile::save() const {
    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath())) {
        return kRegAccessDenied;
    }
    // QSaveFile writes to a temporary file and replaces the real one only in commit(), so a failed
    // write leaves the old contents in place.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        return kRegAccessDenied;
    }
    QString text;
    for (const QString& line : lines_) {
        text += line + eol_;
    }
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        return kRegAccessDenied;
    }
    return kRegSuccess;
}

// The first section of that name wins. For the lines "[a]", "x=1", "[b]" a search for "a" returns
// 0 and sets `end` to 2, the index of the next header.
qsizetype IniFile::findSection(const QString& section, qsizetype& end) const {
    QString name;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (isSectionLine(lines_.at(i), &name) &&
            name.compare(section.trimmed(), Qt::CaseInsensitive) == 0) {
            end = i + 1;
            while (end < lines_.size() && !isSectionLine(lines_.at(end))) {
                ++end;
            }
            return i;
        }
    }
    end = lines_.size();
    return -1;
}

// Searches from `begin` up to but not including `end`; of duplicate entries the first counts.
qsizetype IniFile::findEntry(qsizetype begin, qsizetype end, const QString& entry) const {
    QString name;
    QString value;
    for (qsizetype i = begin; i < end; ++i) {
        if (splitEntry(lines_.at(i), name, value) &&
            name.compare(entry.trimmed(), Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

// An entry written as "name=" gives an empty string, while nullopt means that the section or the
// entry is missing.
std::optional<QString> IniFile::value(const QString& section, const QString& entry) const {
    qsizetype end = 0;
    const qsizetype header = findSection(section, end);
    if (header < 0) {
        return std::nullopt;
    }
    const qsizetype line = findEntry(header + 1, end, entry);
    if (line < 0) {
        return std::nullopt;
    }
    QString name;
    QString value;
    splitEntry(lines_.at(line), name, value);
    return value;
}

std::optional<QStringList> IniFile::entries(const QString& section) const {
    qsizetype end = 0;
    const qsizetype header = findSection(section, end);
    if (header < 0) {
        return std::nullopt;
    }
    QStringList names;
    QString name;
    QString value;
    for (qsizetype i = header + 1; i < end; ++i) {
        if (splitEntry(lines_.at(i), name, value)) {
            names << name;
        }
    }
    return names;
}

void IniFile::setValue(const QString& section, const QString& entry, const QString& value) {
    const QString line = entry.trimmed() + u'=' + value;
    qsizetype end = 0;
    const qsizetype header = findSection(section, end);
    if (header < 0) {
        lines_ << u'[' + section.trimmed() + u']' << line;
        return;
    }
    const qsizetype existing = findEntry(header + 1, end, entry);
    if (existing >= 0) {
        lines_[existing] = line;
        return;
    }
    // With "[a]", "x=1", "", "[b]" the section ends at 3 and `at` moves back to 2, so the blank
    // line still separates the sections. The header itself is never passed.
    qsizetype at = end;  // after the section's last non-blank line
    while (at > header + 1 && lines_.at(at - 1).trimmed().isEmpty()) {
        --at;
    }
    lines_.insert(at, line);
}

bool IniFile::removeValue(const QString& section, const QString& entry) {
    qsizetype end = 0;
    const qsizetype header = findSection(section, end);
    if (header < 0) {
        return false;
    }
    const qsizetype line = findEntry(header + 1, end, entry);
    if (line < 0) {
        return false;
    }
    lines_.removeAt(line);
    return true;
}

}  // namespace almanor::settings
