#include "logo.h"
#include "screenfit.h"
#include "mainwindow.h"
#include "startup.h"
#include "surveyopener.h"
#include "surveyview.h"
#include "tubeswindow.h"
#include "tubewindow.h"

#include "archive/archive.h"
#include "archive/surveystore.h"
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

namespace {

struct StartOptions
{
    QCommandLineOption port{QStringLiteral("port"),
                            QStringLiteral("Make the option \"Com n\" open DEVICE (n from 1 to 4; repeatable)."),
                            QStringLiteral("n=DEVICE")};
    QCommandLineOption headerFile{QStringLiteral("header-file"),
                                  QStringLiteral("Keep the header file at FILE instead of the program's folder."),
                                  QStringLiteral("FILE")};
    QCommandLineOption archive{QStringLiteral("archive"),
                               QStringLiteral("Keep the survey archive in FILE instead of the per-user data folder, "
                                              "or use the team archive at a postgresql:// address (URI)."),
                               QStringLiteral("FILE|URI")};
    QCommandLineOption noSplash{QStringLiteral("no-splash"), QStringLiteral("Open the main window at once.")};
    QCommandLineOption show{QStringLiteral("show"),
                            QStringLiteral("Open only the \"Survey\" window, on FILE: a readings table (\"...num.dat\") "
                                           "or a CSV file written earlier."),
                            QStringLiteral("FILE")};
    QCommandLineOption tube{QStringLiteral("tube"),
                            QStringLiteral("Open only the \"Tube\" window, on the tube of archived survey ID."),
                            QStringLiteral("ID")};
    QCommandLineOption tubes{QStringLiteral("tubes"),
                             QStringLiteral("Open only the \"Tubes\" window: every tube of the archive at a glance.")};

    void addTo(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(QStringLiteral("Communication Software with marvoLEX readout unit"));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOptions({port, headerFile, archive, noSplash, show, tube, tubes});
    }
};

void nameTheProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("marvoLEX Manager"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MARVOLEX_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("marvoLEX"));
}

} // namespace

int main(int argc, char *argv[])
{
    // --help and --version print their text and end, with or without a
    // display: no window system is needed for them.
    if (asksOnlyForText(argc, argv)) {
        QCoreApplication app(argc, argv);
        nameTheProgram();
        QCommandLineParser parser;
        StartOptions o;
        o.addTo(parser);
        parser.process(app);
        return 0;
    }

    QApplication app(argc, argv);
    nameTheProgram();
    QApplication::setWindowIcon(logoIcon());
    // The desktop entry's name, so the desktop ties the window to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.marvolex.manager"));

    QCommandLineParser parser;
    const StartOptions o;
    o.addTo(parser);
    const QCommandLineOption &port = o.port, &headerFile = o.headerFile, &archive = o.archive,
                             &noSplash = o.noSplash, &show = o.show, &tube = o.tube, &tubes = o.tubes;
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

    // A password in a server address is refused whatever the window: it is
    // never taken, kept or shown ("bob:***@").
    if (const QString refused = refusedArchive(options.archivePath); !refused.isEmpty()) {
        std::fprintf(stderr, "marvolex-manager: %s\n", qPrintable(refused));
        QMessageBox::critical(nullptr, text::appTitle, QStringLiteral("Attention: ") + refused);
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
        const QString where = options.archivePath.isEmpty() ? Archive::defaultPath() : options.archivePath;
        QString archiveError;
        if ((Archive::isServerAddress(where) || QFileInfo::exists(where))
            && !openGivenArchive(store, where, &archiveError))
            std::fprintf(stderr, "marvolex-manager: %s; the survey is shown without its baseline\n",
                         qPrintable(archiveError));
        openSurveyView(*survey, store.isOpen() ? &store : nullptr, 0, nullptr);
        return app.exec();
    }

    // --tube: the tube's window alone, on the archive as it is.
    if (parser.isSet(tube)) {
        bool ok = false;
        const qint64 id = parser.value(tube).toLongLong(&ok);
        Archive store;
        QString error;
        if (!ok || id <= 0)
            error = QStringLiteral("\"%1\" is not a survey id").arg(parser.value(tube));
        else if (openGivenArchive(store, options.archivePath, &error)) {
            if (const auto e = SurveyStore(store).entry(id); !e)
                error = e.error().sentence;
        }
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
        QString error;
        if (!openGivenArchive(store, options.archivePath, &error)) {
            std::fprintf(stderr, "marvolex-manager: %s\n", qPrintable(error));
            QMessageBox::critical(nullptr, text::appTitle, QStringLiteral("Attention: ") + error);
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
