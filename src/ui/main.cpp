#include "logo.h"
#include "screenfit.h"
#include "mainwindow.h"
#include "surveyopener.h"
#include "surveyview.h"
#include "tubeswindow.h"
#include "tubewindow.h"

#include "archive/archive.h"
#include "core/operator.h"
#include "preloader.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("marvoLEX Manager"));
    QApplication::setApplicationVersion(QStringLiteral(MARVOLEX_VERSION));
    QApplication::setOrganizationName(QStringLiteral("marvoLEX"));
    QApplication::setWindowIcon(logoIcon());
    // The desktop entry's name, so the desktop ties the window to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.marvolex.manager"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Communication Software with marvoLEX readout unit"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption port(QStringLiteral("port"),
                            QStringLiteral("Make the option \"Com n\" open DEVICE (n from 1 to 4; repeatable)."),
                            QStringLiteral("n=DEVICE"));
    QCommandLineOption headerFile(QStringLiteral("header-file"),
                                  QStringLiteral("Keep the header file at FILE instead of the program's folder."),
                                  QStringLiteral("FILE"));
    QCommandLineOption archive(QStringLiteral("archive"),
                               QStringLiteral("Keep the survey archive in FILE instead of the per-user data folder, "
                                              "or use the team archive at a postgresql:// address."),
                               QStringLiteral("FILE"));
    QCommandLineOption noSplash(QStringLiteral("no-splash"), QStringLiteral("Open the main window at once."));
    QCommandLineOption show(QStringLiteral("show"),
                            QStringLiteral("Open only the \"Survey\" window, on FILE: a readings table (\"...num.dat\") "
                                           "or a CSV file written earlier."),
                            QStringLiteral("FILE"));
    QCommandLineOption tube(QStringLiteral("tube"),
                            QStringLiteral("Open only the \"Tube\" window, on the tube of archived survey ID."),
                            QStringLiteral("ID"));
    QCommandLineOption tubes(QStringLiteral("tubes"),
                             QStringLiteral("Open only the \"Tubes\" window: every tube of the archive at a glance."));
    parser.addOptions({port, headerFile, archive, noSplash, show, tube, tubes});
    parser.process(app);

    MainWindow::Options options;
    for (const QString &p : parser.values(port)) {
        QString error;
        if (!options.ports.parse(p, &error)) {
            std::fprintf(stderr, "marvolex-manager: %s\n", qPrintable(error));
            return 2;
        }
    }
    options.headerFilePath = parser.value(headerFile);
    options.archivePath = parser.value(archive);
    // The user's own settings store (the registry on Windows, a file under
    // ~/.config elsewhere).
    QSettings settings;
    options.settings = &settings;
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "marvolex-manager: unexpected argument \"%s\"; try --help\n",
                     qPrintable(parser.positionalArguments().first()));
        return 2;
    }

    // --show: the survey's window alone; the program ends when it closes.
    if (parser.isSet(show)) {
        QString error;
        const auto survey = readSurveyFile(parser.value(show), &error);
        if (!survey) {
            std::fprintf(stderr, "marvolex-manager: %s\n", qPrintable(error));
            QMessageBox::critical(nullptr, text::appTitle, QStringLiteral("Attention: ") + error);
            return 2;
        }
        // The tube's baseline when the archive is there already; none is made for this.
        Archive store;
        const QString storePath = options.archivePath.isEmpty() ? Archive::defaultPath() : options.archivePath;
        if (QFileInfo::exists(storePath))
            store.open(storePath);
        openSurveyView(*survey, store.isOpen() ? &store : nullptr, 0, nullptr);
        return app.exec();
    }

    // --tube: the tube's window alone, on the archive as it is.
    if (parser.isSet(tube)) {
        bool ok = false;
        const qint64 id = parser.value(tube).toLongLong(&ok);
        Archive store;
        const QString storePath = options.archivePath.isEmpty() ? Archive::defaultPath() : options.archivePath;
        QString error;
        if (!ok || id <= 0)
            error = QStringLiteral("\"%1\" is not a survey id").arg(parser.value(tube));
        else if (!QFileInfo::exists(storePath) || !store.open(storePath))
            error = store.error().isEmpty() ? QStringLiteral("there is no archive %1").arg(storePath) : store.error();
        else if (!store.entry(id))
            error = store.error();
        if (!error.isEmpty()) {
            std::fprintf(stderr, "marvolex-manager: %s\n", qPrintable(error));
            QMessageBox::critical(nullptr, text::appTitle, QStringLiteral("Attention: ") + error);
            return 2;
        }
        TubeWindow *w = openTubeWindow(store, id, nullptr, nullptr);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        const int status = app.exec();
        delete w;
        return status;
    }

    // --tubes: every tube at a glance, alone, on the archive as it is.
    if (parser.isSet(tubes)) {
        Archive store;
        const QString storePath = options.archivePath.isEmpty() ? Archive::defaultPath() : options.archivePath;
        if (!Archive::isServerAddress(storePath) && !QFileInfo::exists(storePath)) {
            std::fprintf(stderr, "marvolex-manager: there is no archive %s\n", qPrintable(storePath));
            QMessageBox::critical(nullptr, text::appTitle, QStringLiteral("Attention: there is no archive ") + storePath);
            return 2;
        }
        if (!store.open(storePath)) {
            std::fprintf(stderr, "marvolex-manager: %s\n", qPrintable(store.error()));
            QMessageBox::critical(nullptr, text::appTitle, QStringLiteral("Attention: ") + store.error());
            return 2;
        }
        TubesWindow w(store, nullptr);
        w.show();
        return app.exec();
    }

    // The window outlives the event loop: an operation still unwinding when the
    // window is closed keeps its state until it has closed the port.
    std::unique_ptr<MainWindow> window;
    auto showMain = [&] {
        window = std::make_unique<MainWindow>(options);
        if (!window->restoreWindowGeometry()) {
            // The pages scroll when the screen is smaller.
            resizeWithinScreen(window.get(), QSize(860, 560));
        }
        window->show();
    };
    if (parser.isSet(noSplash)) {
        showMain();
    } else {
        auto *splash = new Preloader;
        splash->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(splash, &Preloader::finished, showMain);
        splash->adjustSize();
        if (QScreen *s = splash->screen())
            splash->move(s->geometry().center() - splash->rect().center());
        splash->show();
    }
    return app.exec();
}
