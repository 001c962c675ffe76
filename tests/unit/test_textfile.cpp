/*
 * Holds one empty test, which passes once "TextFile.h" compiles here.
 */
#include "TextFile.h"
#include <QtTest>
class TestTextFile : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};
QTEST_GUILESS_MAIN(TestTextFile)
#include "test_textfile.moc"
