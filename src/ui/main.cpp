#include "logo.h"
#include "mainwindow.h"
#include "preloader.h"

#include <QApplication>
#include <QCommandLineParser>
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
    QCommandLineOption noSplash(QStringLiteral("no-splash"), QStringLiteral("Open the main window at once."));
    parser.addOptions({port, headerFile, noSplash});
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
    // The user's own settings store (the registry on Windows, a file under
    // ~/.config elsewhere).
    QSettings settings;
    options.settings = &settings;
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "marvolex-manager: unexpected argument \"%s\"; try --help\n",
                     qPrintable(parser.positionalArguments().first()));
        return 2;
    }

    // The window outlives the event loop: an operation still unwinding when the
    // window is closed keeps its state until it has closed the port.
    std::unique_ptr<MainWindow> window;
    auto showMain = [&] {
        window = std::make_unique<MainWindow>(options);
        if (!window->restoreWindowGeometry()) {
            // The usual size, or the screen's when that is smaller (a large
            // scale factor): the pages scroll.
            QSize size(860, 560);
            if (QScreen *s = window->screen())
                size = size.boundedTo(s->availableGeometry().size() - QSize(40, 60));
            window->resize(size);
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
