// Paths from and to Qt's texts, for the Qt layers only (the core has no Qt;
// this header is the one part of the platform layer that includes it).
//
// A std::filesystem::path built from std::string takes the bytes in the
// system's narrow encoding, which on Windows is the ANSI code page, not
// UTF-8: "Rezepte für Bäckerei" would name another folder, or none. So on
// Windows a path is made from UTF-16 and read back as UTF-16; elsewhere file
// names are bytes, and the program's are UTF-8.
#pragma once

#include <QDir>
#include <QString>

#include <filesystem>

namespace almanor::platform {

// The path named by a text (separators either way round).
inline std::filesystem::path toPath(const QString& text) {
    const QString path = QDir::fromNativeSeparators(text);
#ifdef _WIN32
    return std::filesystem::path(path.toStdU16String());
#else
    return std::filesystem::path(path.toStdString());
#endif
}

// A path as text, with '/' separators as Qt writes them.
inline QString fromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdU16String(path.generic_u16string());
#else
    return QString::fromStdString(path.native());
#endif
}

}  // namespace almanor::platform
