// The program of the screen benchmarks, as a user starts it on a generated
// data directory: settings in a temporary folder, the directory taken as by
// --data-directory, every question answered Yes, the main window open.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "shell/application.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "ui/interaction.h"
#include "ui/storegateway.h"

namespace almanor::bench {

// Answers every question Yes and shows nothing.
class YesInteraction : public app::DesktopInteraction {
  public:
    app::Answer ask(const app::Message& message) override {
        return message.buttons == app::MessageButtons::Ok ? app::Answer::Ok : app::Answer::Yes;
    }
    void beep() override {}
};

class BenchProgram {
  public:
    // `makeDirectory` fills the given folder and returns it as a path;
    // `registerScreens` registers the screens before the main window opens.
    template <typename MakeDirectory, typename RegisterScreens>
    BenchProgram(MakeDirectory makeDirectory, RegisterScreens registerScreens) {
        directory = makeDirectory(dir.filePath(QStringLiteral("data")));
        where = {dir.filePath(QStringLiteral("settings.ini")), dir.path()};
        previous = app::Interaction::install(&yes);
        if (!app::takeDataDirectoryArgument(QString::fromStdString(directory.string()), where,
                                            gateway)) {
            std::fprintf(stderr, "the data directory was refused\n");
            std::exit(1);
        }
        application = std::make_unique<app::Application>(gateway, where);
        registerScreens(application->screenRegister());
        application->openMainWindow();
        application->mainWindow()->activate();
    }
    ~BenchProgram() {
        if (application->cleanupDue() && application->closeAllScreens()) {
            application->releaseRemaining();
        }
        application.reset();
        app::Interaction::install(previous);
    }
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

    QTemporaryDir dir;
    std::filesystem::path directory;
    settings::SettingsLocation where;
    YesInteraction yes;
    app::Interaction* previous = nullptr;
    app::StoreGateway gateway;
    std::unique_ptr<app::Application> application;
};

}  // namespace almanor::bench
