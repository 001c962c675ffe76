// lorvin-teacher, the teachers' window of the menu entry «LORVIN — учителю»: makes and checks
// exercises, tries them in the trainer and saves them for the class, and reads the class's
// results. Unlike the pupil's window it follows the desktop's theme.
#include "Fonts.h"
#include "TeacherWindow.h"
#include "Ukrainian.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication::setApplicationName(QStringLiteral("lorvin-teacher"));
    QApplication::setDesktopFileName(QStringLiteral("ua.lorvin.teacher"));
    QApplication app(argc, argv);
    speakUkrainian(app);
    // The pairs are shown in the trainer's own faces.
    substituteWindowsFonts();
    TeacherWindow window;
    window.show();
    return app.exec();
}
