// The keyboard layout and clipboard services against a real X server, checked from outside with
// setxkbmap and xclip as a user's tools would see them; on another platform, that they give up
// quietly.
#include "Clipboard.h"
#include "KeyboardGroup.h"
#include "KeyboardLayout.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// Asks which platform plugin Qt has loaded, not which system this is: a Linux run on Wayland or
// with the offscreen plugin counts as not X11.
bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool installed(const char *program) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// The initial values are the result for a tool that had to be killed. An exit code of -1 also
// stands for a crash, so a check for 0 fails in both cases.
struct Finished {
    bool ended = false;
    int exitCode = -1;
    QByteArray out;
};

// Runs a tool to its end while this process goes on serving its own selections, which a tool
// such as xclip -o waits for. A tool that hangs is killed.
Finished runServing(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    // Gives the tool end of file on its standard input, so that it cannot wait for input that
    // never comes.
    process.closeWriteChannel();
    const QDeadlineTimer deadline(20000);
    // qWait runs the event loop between looks at the process. QProcess::waitForFinished would
    // block it: the tool would wait for this program to hand over the selection while this program
    // waited for the tool.
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(10);
    Finished result;
    result.ended = process.state() == QProcess::NotRunning;
    if (!result.ended) {
        process.kill();
        // Waits for the killed process to be gone before the QProcess object is destroyed.
        process.waitForFinished(5000);
        return result;
    }
    // exitCode() has a meaning only after a normal exit.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    return result;
}

QString selectionName(QClipboard::Mode mode) {
    return mode == QClipboard::Selection ? QStringLiteral("primary") : QStringLiteral("clipboard");
}

} // namespace

// symbolsName checks the parsing of a symbols string and needs no server. layoutLanguage and
// clipboardsEmptied need X11 and one tool each, and skip without them. withoutX11 is the opposite
// case and skips when there is X11.
class X11Services : public QObject {
    Q_OBJECT

private slots:
    void symbolsName_data();
    void symbolsName();
    void layoutLanguage_data();
    void layoutLanguage();
    void clipboardsEmptied_data();
    void clipboardsEmptied();
    void withoutX11();
};

void X11Services::symbolsName_data() {
    QTest::addColumn<QString>("symbols");
    // The group is counted from 0, while the suffix in the string counts from 1: group 1 is the
    // component that ends in ":2". A layout without a suffix belongs to group 0. The expected
    // language is 0 for any layout other than us, ru and ua.
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("language");

    QTest::newRow("us") << "pc+us+inet(evdev)" << 0 << 0x0409;
    QTest::newRow("us variant") << "pc+us(dvorak)+inet(evdev)" << 0 << 0x0409;
    QTest::newRow("ru") << "pc+ru+inet(evdev)" << 0 << 0x0419;
    QTest::newRow("ua variant") << "pc+ua(phonetic)+inet(evdev)" << 0 << 0x0422;
    QTest::newRow("other layout") << "pc+de+inet(evdev)" << 0 << 0;
    QTest::newRow("English but not US") << "pc+gb+inet(evdev)" << 0 << 0;
    QTest::newRow("four groups, first") << "pc+us+ru:2+ua:3+de:4+inet(evdev)" << 0 << 0x0409;
    QTest::newRow("four groups, second") << "pc+us+ru:2+ua:3+de:4+inet(evdev)" << 1 << 0x0419;
    QTest::newRow("four groups, third") << "pc+us+ru:2+ua:3+de:4+inet(evdev)" << 2 << 0x0422;
    QTest::newRow("four groups, fourth") << "pc+us+ru:2+ua:3+de:4+inet(evdev)" << 3 << 0;
    // A later group's layout must not answer for the first.
    QTest::newRow("unknown first, us second") << "pc+de+us:2+inet(evdev)" << 0 << 0;
    QTest::newRow("us second") << "pc+de+us:2+inet(evdev)" << 1 << 0x0409;
    // Group 2 would need a component ending in ":3". There is none, and the answer must not fall
    // back to another group's layout.
    QTest::newRow("group with no layout") << "pc+us+ru:2+inet(evdev)" << 2 << 0;
    // The parts after the layouts have no suffix either, and must not be taken for layouts or hide
    // "us:2".
    QTest::newRow("options after layouts")
        << "pc+ru+us:2+inet(evdev)+group(alt_shift_toggle)+compose(ralt)" << 1 << 0x0409;
    // A "|" separates components just as "+" does, so the group number has to end there: "ru:2",
    // not "ru:2|group".
    QTest::newRow("augmented component") << "pc+ua+ru:2|group(caps_toggle)" << 1 << 0x0419;
    // The folder before the slash and the variant in brackets are both left out, which leaves
    // "us".
    QTest::newRow("vendor folder") << "pc+sun_vndr/us(type6)" << 0 << 0x0409;
    // The number must be compared as a whole: ":12" is not group 2, although it ends in that
    // digit.
    QTest::newRow("group number of two digits") << "pc+de+ru:12" << 1 << 0;
    QTest::newRow("bad group number") << "pc+de+ru:x2" << 1 << 0;
    // Names are compared whole, so "usa" must not pass for "us".
    QTest::newRow("prefix of a name") << "pc+usa+rus:2" << 0 << 0;
    QTest::newRow("empty") << "" << 0 << 0;
}

void X11Services::symbolsName() {
    QFETCH(QString, symbols);
    QFETCH(int, group);
    QFETCH(int, language);
    // Kept in a variable because the string_view below only points into these bytes.
    const QByteArray bytes = symbols.toLatin1();
    QCOMPARE(int(platform::layoutLanguageInSymbols(
                 std::string_view(bytes.constData(), std::size_t(bytes.size())), group)),
             language);
}

void X11Services::layoutLanguage_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("language");

    // In this order each row changes what the previous one showed.
    QTest::newRow("us") << "us"
                        << "" << 0 << 0x0409;
    QTest::newRow("ru") << "ru"
                        << "" << 0 << 0x0419;
    QTest::newRow("ua") << "ua"
                        << "" << 0 << 0x0422;
    QTest::newRow("de") << "de"
                        << "" << 0 << 0;
    QTest::newRow("us dvorak") << "us"
                               << "dvorak" << 0 << 0x0409;
    // The variant list has one entry for each layout; "," stands for two empty ones.
    QTest::newRow("ua,us first") << "ua,us"
                                 << "," << 0 << 0x0422;
    QTest::newRow("ua,us second") << "ua,us"
                                  << "," << 1 << 0x0409;
    QTest::newRow("de,ru second") << "de,ru"
                                  << "," << 1 << 0x0419;
    QTest::newRow("ru,de second") << "ru,de"
                                  << "," << 1 << 0;
    QTest::newRow("us,ru,ua third") << "us,ru,ua"
                                    << ",," << 2 << 0x0422;
    QTest::newRow("us,ru,ua first") << "us,ru,ua"
                                    << ",," << 0 << 0x0409;
}

void X11Services::layoutLanguage() {
    if (!onX11())
        QSKIP("needs an X server");
    if (!installed("setxkbmap"))
        QSKIP("setxkbmap is not installed (scripts/install-deps.sh --with-tests)");
    QFETCH(QString, layout);
    QFETCH(QString, variant);
    QFETCH(int, group);
    QFETCH(int, language);

    // The layout belongs to the X server, not to this process, so it stays in force until the next
    // row sets another. execute() waits for the tool and returns its exit code, or a negative
    // number if it could not start or crashed.
    QCOMPARE(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layout,
                                                             QStringLiteral("-variant"), variant}),
             0);
    // Comes after setxkbmap, since the new map decides which layout the group number picks. It is
    // locked in every row, so that a group left by an earlier row does not carry over.
    QVERIFY(lockKeyboardGroup(group));
    // Polls, because the change is made over other connections to the server. The first match ends
    // the wait, so a row that expected the same language as the row before could pass on the old
    // layout.
    QTRY_COMPARE_WITH_TIMEOUT(int(platform::activeLayoutLanguage()), language, 20000);
}

void X11Services::clipboardsEmptied_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("fromOtherProgram");
    QTest::addColumn<QString>("type");

    QTest::newRow("clipboard, another program's text")
        << int(QClipboard::Clipboard) << true << "UTF8_STRING";
    QTest::newRow("clipboard, another program's HTML")
        << int(QClipboard::Clipboard) << true << "text/html";
    // The type has no effect in the rows with own text; it only tells xclip what to offer.
    QTest::newRow("clipboard, own text") << int(QClipboard::Clipboard) << false << "UTF8_STRING";
    QTest::newRow("primary, another program's text")
        << int(QClipboard::Selection) << true << "UTF8_STRING";
    QTest::newRow("primary, own text") << int(QClipboard::Selection) << false << "UTF8_STRING";
}

void X11Services::clipboardsEmptied() {
    if (!onX11())
        QSKIP("needs an X server");
    if (!installed("xclip"))
        QSKIP("xclip is not installed (scripts/install-deps.sh --with-tests)");
    QFETCH(int, mode);
    QFETCH(bool, fromOtherProgram);
    QFETCH(QString, type);
    const auto clipboardMode = QClipboard::Mode(mode);
    const QString selection = selectionName(clipboardMode);
    QClipboard *const clipboard = QGuiApplication::clipboard();
    // Without support for the primary selection the rows for it would test nothing.
    QVERIFY(clipboard->supportsSelection());

    // Declared outside the branch because xclip has to live on until the clipboards have been
    // emptied.
    QProcess owner;
    if (fromOtherProgram) {
        // Set up before xclip starts, so that the change of owner cannot be missed.
        QSignalSpy changed(clipboard, &QClipboard::changed);
        // -quiet keeps xclip in the foreground, so that it is ours to end; it ends by itself
        // when it loses the selection.
        owner.start(QStringLiteral("xclip"),
                    {QStringLiteral("-quiet"), QStringLiteral("-i"), QStringLiteral("-selection"),
                     selection, QStringLiteral("-t"), type});
        QVERIFY(owner.waitForStarted());
        owner.write("<b>secret</b>");
        // xclip reads its input to the end before it takes the selection, so it would never become
        // the owner without this.
        owner.closeWriteChannel();
        // Ticks come from the event loop, so the program has heard of the new owner by then.
        const QString format = type == QLatin1String("text/html") ? QStringLiteral("text/html")
                                                                  : QStringLiteral("text/plain");
        // Waits for both the signal for this selection and the format itself, so that what is
        // emptied below is xclip's content and not what was there before. Qt shows the X11 type
        // UTF8_STRING as text/plain.
        QTRY_VERIFY_WITH_TIMEOUT(changed.contains({QVariant::fromValue(clipboardMode)}) &&
                                     clipboard->mimeData(clipboardMode)->hasFormat(format),
                                 10000);
    } else {
        clipboard->setText(QStringLiteral("secret"), clipboardMode);
    }

    // One call for both selections; each row looks at the one it filled.
    platform::emptyClipboards();

    if (fromOtherProgram) {
        // xclip ends by itself only when another owner takes the selection, so its end shows that
        // the selection was really taken over.
        QVERIFY2(owner.waitForFinished(10000), "xclip kept the selection");
        QCOMPARE(owner.exitCode(), 0);
    }
    const Finished text = runServing(
        QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), selection});
    QVERIFY2(text.ended, "xclip -o hung");
    // xclip -o fails when a selection has no owner. Success with no output means that the
    // selection is owned and offers empty text, which this process serves from inside runServing.
    QCOMPARE(text.exitCode, 0);
    QCOMPARE(text.out, QByteArray());
    // Only text is offered now, nothing of what was there before. (Qt answers a request for any
    // MIME type with empty data, so the list of targets is what tells.)
    const Finished targets = runServing(
        QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), selection,
                                  QStringLiteral("-t"), QStringLiteral("TARGETS")});
    QVERIFY2(targets.ended, "xclip -o hung");
    QCOMPARE(targets.exitCode, 0);
    // xclip prints one target per line. Splitting makes the checks below compare whole names, not
    // parts of a longer one.
    const QList<QByteArray> offered = targets.out.split('\n');
    QVERIFY2(offered.contains("UTF8_STRING"), targets.out.constData());
    QVERIFY2(!offered.contains("text/html"), targets.out.constData());
}

void X11Services::withoutX11() {
    if (onX11())
        QSKIP("runs on a platform without X11");
    // The same 0 as for a layout that is not recognised, so a caller cannot tell the two apart.
    QCOMPARE(int(platform::activeLayoutLanguage()), 0);

    QClipboard *const clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("secret"));
    platform::emptyClipboards();
    // The clipboard must still offer text, only an empty one. QClipboard::clear() would leave no
    // text format, and this check would fail.
    QVERIFY(clipboard->mimeData()->hasText());
    QCOMPARE(clipboard->text(), QString());
}

// Unlike the guiless variant, this creates an application object with a GUI, which QClipboard and
// platformName() need.
QTEST_MAIN(X11Services)
#include "test_x11services.moc"
