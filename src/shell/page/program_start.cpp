// Placeholder start routine until the main window lands.
#include <QApplication>
#include <QLabel>

int program_start(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel l("...");
    l.show();
    return app.exec();
}
