#include "ErrorReport.h"
#include "Main.h"

#include <QFont>

int main(int argc, char **argv) {
    platform::Application app(argc, argv);
    // The window's faces are Windows ones; these carry the same metrics and Cyrillic.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Trebuchet MS"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    TForm1 Form1;
    Form1.show();
    app.exec();
    return 0;
}
