#include "maintenance/cleanuprules.h"

#include "data/cleanup.h"
#include "data/encryption.h"
#include "maintenance/archive_run.h"
#include "maintenance/texts.h"
#include "platform/qt_path.h"
#include "ui/interaction.h"
#include "ui/texts.h"
#include "ui/wording.h"

namespace almanor::maintenance {

CleanupRules::CleanupRules(const app::ScreenContext& context) : context_(context) {}

CleanupRules::~CleanupRules() = default;

bool CleanupRules::open(const QString& dataDirectory) {
    const std::filesystem::path directory = platform::toPath(dataDirectory);
    auto cipher = data::registeredCipher(directory, data::EncryptionRegistry::global());
    auto opened = data::Cleanup::open(directory, cipher);
    if (!opened) {
        context_.ui().ask({app::MessageIcon::Warning, app::MessageButtons::Ok,
                           app::texts::almanorProblem(), texts::cleanupNeedsExclusiveUse()});
        return false;
    }
    cleanup_ = std::move(*opened);
    auto found = cleanup_->findOrphans();
    if (!found) {
        context_.ui().warning(app::texts::almanorProblem(),
                              QString::fromStdString(found.error().describe()));
        cleanup_.reset();
        return false;
    }
    // The report in the user's language (the store words it in English).
    const std::string text =
        found->text([](const data::Message& line) { return app::wording(line).toStdString(); });
    report_ = QString::fromStdString(text).remove(QLatin1Char('\r')).trimmed();
    return true;
}

void CleanupRules::release() {
    cleanup_.reset();
}

CleanupStep CleanupRules::cleanUp() {
    if (done_) {
        return CleanupStep::Finished;
    }
    if (!cleanup_) {
        return CleanupStep::NotOpen;
    }
    auto result = cleanup_->run();
    if (!result) {
        context_.ui().ask({app::MessageIcon::Warning, app::MessageButtons::Ok,
                           app::texts::almanorProblem(),
                           app::wording(data::message(data::texts::cleanupSaveFailed()))});
        addLine(app::wording(data::message(data::texts::cleanupFailed())));
        return CleanupStep::Failed;
    }
    done_ = true;
    addLine(app::wording(data::message(data::texts::cleanupSucceeded())));
    return CleanupStep::Completed;
}

void CleanupRules::addLine(const QString& line) {
    resultLine_ = line;
    // As a text box appends a paragraph: a line break before it unless empty.
    if (!report_.isEmpty()) {
        report_ += QLatin1Char('\n');
    }
    report_ += line;
}

}  // namespace almanor::maintenance
