/*
 * Keeps a second copy with the same title from starting in one session, by means of a lock file.
 * The file's name comes from the session key and the title, so guards meet only when folder,
 * session and title all agree. claim() holds the lock until release(), a claim for another title
 * or the destructor, while isRunning() only tries it.
 */
#include "shell/singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include "platform/process.h"
#include "ui/texts.h"

namespace almanor::app {

QString instanceTitle(const QString& version) {
    return texts::mainCaption() + QStringLiteral(" (") + version + QLatin1Char(')');
}

QString defaultLockFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

// The first display variable that is not empty wins. User "cook" with number 1000 on "wayland-0"
// gives "cook#1000@wayland-0".
QString sessionKey() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) {
        user = qEnvironmentVariable("USERNAME");
    }
    if (const auto number = platform::currentUserNumber()) {
        user += QLatin1Char('#') + QString::number(*number);
    }
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty()) {
        display = qEnvironmentVariable("DISPLAY");
    }
    if (display.isEmpty()) {
        display = qEnvironmentVariable("SESSIONNAME");  // Windows terminal sessions
    }
    if (display.isEmpty()) {
        display = qEnvironmentVariable("XDG_SESSION_ID");
    }
    return user + QLatin1Char('@') + display;
}

InstanceGuard::InstanceGuard(QString lockFolder, QString session)
    : folder_(lockFolder.isEmpty() ? defaultLockFolder() : std::move(lockFolder)),
      session_(session.isEmpty() ? sessionKey() : std::move(session)) {}

InstanceGuard::~InstanceGuard() {
    release();
}

// The line break keeps the two parts distinct: session "ab" with title "c" would otherwise hash
// like "a" with "bc".
QString InstanceGuard::lockFileFor(const QString& title) const {
    // Titles hold blanks and parentheses; a hash makes a portable file name.
    // The session is part of it: a lock stops copies in this session only.
    const QByteArray hash =
        QCryptographicHash::hash((session_ + QLatin1Char('\n') + title).toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return QDir(folder_).filePath(QStringLiteral("almanor-%1.lock").arg(QString::fromLatin1(hash)));
}

bool InstanceGuard::isRunning(const QString& title) const {
    if (lock_ && title == title_) {
        return true;
    }
    QLockFile probe(lockFileFor(title));
    probe.setStaleLockTime(0);  // a lock is stale only when its process is gone
    // Getting the lock proves that nobody holds it, and it is given back at once, so a false
    // answer reserves nothing; claim() does that.
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    // Other errors, such as a folder that cannot be written, count as not running, though claim()
    // fails on them.
    return probe.error() == QLockFile::LockFailedError;
}

bool InstanceGuard::claim(const QString& title) {
    if (lock_ && title == title_) {
        return true;
    }
    // The old title is given up before the new one is tried, so a failed claim leaves the guard
    // holding nothing.
    release();
    auto lock = std::make_unique<QLockFile>(lockFileFor(title));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        return false;
    }
    lock_ = std::move(lock);
    title_ = title;
    return true;
}

void InstanceGuard::release() {
    if (lock_) {
        lock_->unlock();
        lock_.reset();
    }
    title_.clear();
}

}  // namespace almanor::app
