// A keyboard group known by its name alone, as in a keymap that a Wayland compositor hands
// XWayland: xkeyboard-config's names of the layouts and their variants.
#include "KeyboardLayout.h"

#include <QtTest>

class TestLayoutNames : public QObject {
    Q_OBJECT
private slots:
    void groupName_data();
    void groupName();
};

void TestLayoutNames::groupName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("language");
    QTest::newRow("us") << "English (US)" << 0x0409;
    QTest::newRow("us variant") << "English (US, intl., with dead keys)" << 0x0409;
    QTest::newRow("English but not US") << "English (UK)" << 0;
    QTest::newRow("ru") << "Russian" << 0x0419;
    QTest::newRow("ru variant") << "Russian (phonetic)" << 0x0419;
    QTest::newRow("ua") << "Ukrainian" << 0x0422;
    QTest::newRow("ua variant") << "Ukrainian (WinKeys)" << 0x0422;
    QTest::newRow("prefix of a name") << "Russianish" << 0;
    QTest::newRow("other layout") << "German" << 0;
    QTest::newRow("none") << "" << 0;
}

void TestLayoutNames::groupName() {
    QFETCH(QString, name);
    QFETCH(int, language);
    const QByteArray bytes = name.toUtf8();
    QCOMPARE(int(platform::layoutLanguageOfGroupName(
                 std::string_view(bytes.constData(), std::size_t(bytes.size())))),
             language);
}

QTEST_APPLESS_MAIN(TestLayoutNames)
#include "test_layoutnames.moc"
