#include "app/frmsplash.h"
#include "app/modopenfile.h"
#include "app/module1.h"
#include "support/recordingfiledialog.h"
#include "support/recordingmessenger.h"
#include "support/scripteddialogs.h"
#include "support/scriptedserial.h"
#include "support/virtualtime.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

struct RecordingShell final : ModOpenFile {
    struct Call {
        QString file;
        QString directory;
        int showCommand;
    };
    void ShellOpen(const QString& lpFile, const QString& lpDirectory, int nShowCmd) override {
        calls.append({lpFile, lpDirectory, nShowCmd});
    }
    QVector<Call> calls;
};

// The splash as the entry shows it, in virtual time; the main window stands in as a plain
// window that records when it was brought up.
struct SplashFixture {
    SplashFixture() : serial(clock) {
        Module1::SplashActive = true;
        splash = std::make_unique<frmSplash>(platform, shell, [this] {
            ++mainShown;
            mainShownAt = clock.now();
            if (onShowMain)
                onShowMain();
            if (!mainWindow)
                mainWindow = std::make_unique<QWidget>();
            mainWindow->show();
        });
        splash->show();
    }

    template <class T> T* find(const char* name) const {
        return splash->findChild<T*>(QLatin1String(name));
    }

    void move(QWidget* widget, QPoint at) {
        QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
    QColor linkColour() const {
        return find<QLabel>("labURL")->palette().color(QPalette::WindowText);
    }

    VirtualClock clock;
    ScriptedSerialLibrary serial;
    VirtualPlatform platform{clock, serial};
    RecordingShell shell;
    std::unique_ptr<QWidget> mainWindow;
    std::unique_ptr<frmSplash> splash;
    std::function<void()> onShowMain;
    int mainShown = 0;
    qint64 mainShownAt = -1;
};

// The program's own entry with the real windows on a scripted line, in virtual time.
struct EntryFixture {
    EntryFixture() : serial(clock) {
        serial.addPorts({1});
        // As at the program's start, whatever the tests before left.
        Module1::SplashActive = false;
    }

    // Runs the entry; `script` runs once its event loop is up, after which the program is to end
    // by itself. Returns the entry's result, or -1 when the program was still running ten
    // seconds after the script.
    int run(const std::function<void()>& script) {
        QObject context;
        // Showing a splash window lets pending events run before the entry's event loop is up:
        // the script waits for that loop, where the operator's clicks would come.
        std::function<void()> start = [&] {
            if (QThread::currentThread()->loopLevel() == 0) {
                QTimer::singleShot(1, &context, start);
                return;
            }
            script();
            QTimer::singleShot(10000, &context, [] { QCoreApplication::exit(-1); });
        };
        QTimer::singleShot(1, &context, start);
        return Module1::Main(Language::Chinese, platform, messenger, fileDialog, dialogs);
    }

    VirtualClock clock;
    ScriptedSerialLibrary serial;
    VirtualPlatform platform{clock, serial};
    RecordingMessenger messenger;
    RecordingFileDialog fileDialog;
    ScriptedProfileDialogs dialogs;
};

QWidget* topLevel(const char* name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(name))
            return widget;
    }
    return nullptr;
}

// The names of the windows on screen, or of every window that exists.
QStringList windows(bool shownOnly) {
    QStringList names;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isWindow() && !widget->objectName().isEmpty() &&
            (widget->isVisible() || !shownOnly))
            names << widget->objectName();
    }
    names.sort();
    return names;
}

} // namespace

class tst_splash : public QObject {
    Q_OBJECT
private slots:
    void window();
    void tickSequence();
    void clickBeforeMainWindow();
    void clickWhileBothShow();
    void reactivatedAfterMainWindow();
    void activationRestartsNothing();
    void mainWindowLoadHoldsTheCount();
    void link();
    void linkColour();
    void entryReleasesTheSplash_data();
    void entryReleasesTheSplash();
    void programEntry();
    void programEndsWhenSplashClosedEarly();
};

void tst_splash::window() {
    SplashFixture f;
    frmSplash& s = *f.splash;
    QCOMPARE(s.size(), QSize(801, 712));
    QCOMPARE(s.geometry().center(), s.screen()->availableGeometry().center());
    QCOMPARE(s.windowTitle(), QStringLiteral("Form1"));
    QVERIFY(s.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(s.windowType(), Qt::SplashScreen);
    QVERIFY(s.testAttribute(Qt::WA_QuitOnClose));
    QCOMPARE(f.find<QGroupBox>("Frame1")->title(), QStringLiteral("版权信息"));
    QCOMPARE(f.find<QGroupBox>("Frame1")->geometry(), QRect(0, 642, 802, 67));
    QCOMPARE(f.find<QLabel>("Label1")->text(),
             QStringLiteral("QX12温度变送模块调试软件 岚峰电子科技有限公司 V1.0"));
    QCOMPARE(f.find<QLabel>("Label1")->geometry(), QRect(9, 18, 484, 19));
    auto* link = f.find<QLabel>("labURL");
    QCOMPARE(link->text(), QStringLiteral("http://www.lanfeng.example/"));
    QCOMPARE(link->pos(), QPoint(346, 36));
    QVERIFY(link->alignment() & Qt::AlignRight);
    QVERIFY(!link->font().underline());
    QVERIFY(link->width() >= link->fontMetrics().horizontalAdvance(link->text()));
    // The picture lies above the frame, which covers the strip below it.
    const QImage shot = s.grab(QRect(0, 0, 800, 641)).toImage();
    QVERIFY(shot.pixelColor(400, 70) != shot.pixelColor(5, 5));
}

void tst_splash::tickSequence() {
    SplashFixture f;
    Timer* timer = f.splash->Timer1();
    QVERIFY(timer->isEnabled());
    QCOMPARE(timer->interval(), 100);
    f.clock.advance(1499);
    QCOMPARE(f.splash->SplashTicks(), 14);
    QCOMPARE(f.mainShown, 0);
    QVERIFY(Module1::SplashActive);
    f.clock.advance(1);
    QCOMPARE(f.mainShown, 1);
    QCOMPARE(f.mainShownAt, 1500);
    QVERIFY(!Module1::SplashActive);
    QVERIFY(f.mainWindow->isVisible());
    QVERIFY(f.splash->isVisible());
    f.clock.advance(499);
    QVERIFY(f.splash->isVisible());
    f.clock.advance(1);
    QVERIFY(!f.splash->isVisible());
    QVERIFY(!timer->isEnabled());
    QCOMPARE(f.splash->SplashTicks(), 0);
    f.clock.advance(5000);
    QCOMPARE(f.mainShown, 1);
    QVERIFY(f.mainWindow->isVisible());
}

void tst_splash::clickBeforeMainWindow() {
    SplashFixture f;
    f.clock.advance(700);
    QTest::mouseClick(f.splash.get(), Qt::LeftButton, {}, QPoint(400, 300));
    QVERIFY(!f.splash->isVisible());
    QVERIFY(!f.splash->Timer1()->isEnabled());
    f.clock.advance(5000);
    QCOMPARE(f.mainShown, 0);
    QVERIFY(!f.mainWindow);
}

void tst_splash::clickWhileBothShow() {
    SplashFixture f;
    f.clock.advance(1700);
    QCOMPARE(f.mainShown, 1);
    QTest::mouseClick(f.splash.get(), Qt::LeftButton, {}, QPoint(400, 300));
    QVERIFY(!f.splash->isVisible());
    f.clock.advance(5000);
    QVERIFY(f.mainWindow->isVisible());
    QCOMPARE(f.mainShown, 1);
}

void tst_splash::reactivatedAfterMainWindow() {
    SplashFixture f;
    f.clock.advance(1600);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(f.splash.get(), &activate);
    QVERIFY(!f.splash->Timer1()->isEnabled());
    f.clock.advance(5000);
    QVERIFY(f.splash->isVisible());
    QVERIFY(f.mainWindow->isVisible());
    QCOMPARE(f.mainShown, 1);
    // A click on the frame has no action of its own; only the picture closes the splash.
    QTest::mouseClick(f.find<QGroupBox>("Frame1"), Qt::LeftButton, {}, QPoint(700, 10));
    QTest::mouseClick(f.find<QLabel>("Label1"), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(f.splash->isVisible());
    QTest::mouseClick(f.splash.get(), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!f.splash->isVisible());
}

// An activation before the 15th tick leaves the count running where it was.
void tst_splash::activationRestartsNothing() {
    SplashFixture f;
    f.clock.advance(1450);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(f.splash.get(), &activate);
    f.clock.advance(50);
    QCOMPARE(f.mainShown, 1);
}

// A message box at the main window's load runs the event loop inside the 15th tick; the splash
// does not count meanwhile, so it never closes before the main window is on screen.
void tst_splash::mainWindowLoadHoldsTheCount() {
    SplashFixture f;
    bool countingDuringLoad = true;
    f.onShowMain = [&] { countingDuringLoad = f.splash->Timer1()->isEnabled(); };
    f.clock.advance(1500);
    QVERIFY(!countingDuringLoad);
    QVERIFY(f.splash->Timer1()->isEnabled());
    f.clock.advance(500);
    QVERIFY(!f.splash->isVisible());
    QVERIFY(f.mainWindow->isVisible());
}

void tst_splash::link() {
    SplashFixture f;
    f.clock.advance(500);
    QTest::mouseClick(f.find<QLabel>("labURL"), Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(f.shell.calls.size(), 1);
    QCOMPARE(f.shell.calls[0].file, QStringLiteral("http://www.lanfeng.example/"));
    QCOMPARE(f.shell.calls[0].directory, QString());
    QCOMPARE(f.shell.calls[0].showCommand, 4);
    QVERIFY(f.splash->isVisible());
    f.clock.advance(1000);
    QCOMPARE(f.mainShown, 1);
    f.clock.advance(500);
    QVERIFY(!f.splash->isVisible());
}

void tst_splash::linkColour() {
    SplashFixture f;
    auto* link = f.find<QLabel>("labURL");
    auto* frame = f.find<QGroupBox>("Frame1");
    f.move(link, QPoint(2, 2));
    QCOMPARE(f.linkColour(), QColor(0, 0, 255));
    // Over the other label, and over the picture, nothing changes.
    f.move(f.find<QLabel>("Label1"), QPoint(5, 5));
    f.move(f.splash.get(), QPoint(300, 300));
    QCOMPARE(f.linkColour(), QColor(0, 0, 255));
    f.move(frame, QPoint(700, 50));
    QCOMPARE(f.linkColour(), QColor(0, 0, 0));
}

void tst_splash::entryReleasesTheSplash_data() {
    QTest::addColumn<int>("clickAtMs");
    QTest::addColumn<bool>("mainShown");
    QTest::newRow("closed at its 20th tick") << -1 << true;
    QTest::newRow("clicked before the main window") << 700 << false;
}

// The program's own entry and event loop, in virtual time: the closed splash is released while
// the program runs on, and a splash closed before the main window ends the program by itself,
// even at the very start of the loop.
void tst_splash::entryReleasesTheSplash() {
    QFETCH(int, clickAtMs);
    QFETCH(bool, mainShown);
    VirtualClock clock;
    ScriptedSerialLibrary serial(clock);
    VirtualPlatform platform(clock, serial);
    RecordingMessenger messenger;
    const auto topLevel = [](const QString& name) -> QWidget* {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == name)
                return widget;
        }
        return nullptr;
    };
    QPointer<QWidget> splash;
    QPointer<QWidget> mainWindow;
    bool mainCreated = false;
    bool splashGoneWhileMainShows = false;
    QObject context;
    QTimer::singleShot(0, &context, [&] {
        splash = topLevel(QStringLiteral("frmSplash"));
        if (clickAtMs >= 0) {
            clock.advance(clickAtMs);
            QTest::mouseClick(splash, Qt::LeftButton, {}, QPoint(400, 300));
        }
        clock.advance(5000);
        mainWindow = topLevel(QStringLiteral("frmMain"));
        mainCreated = mainWindow;
        // A released window goes once the loop runs again.
        QTimer::singleShot(0, &context, [&] {
            splashGoneWhileMainShows = splash.isNull() && mainWindow && mainWindow->isVisible();
            if (mainWindow)
                mainWindow->close();
        });
    });
    // A program that does not end by itself is stopped with another exit code.
    QTimer::singleShot(10000, &context, [] { QCoreApplication::exit(1); });
    RecordingFileDialog fileDialog;
    ScriptedProfileDialogs dialogs;
    QCOMPARE(Module1::Main(Language::Chinese, platform, messenger, fileDialog, dialogs), 0);
    QVERIFY(splash.isNull());
    QCOMPARE(mainCreated, mainShown);
    QCOMPARE(splashGoneWhileMainShows, mainShown);
}

void tst_splash::programEntry() {
    EntryFixture f;
    bool ran = false;
    const int result = f.run([&] {
        QCOMPARE(windows(false), QStringList{"frmSplash"});
        QCOMPARE(windows(true), QStringList{"frmSplash"});
        // Qt's own texts are Chinese from the start, as the window's are.
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("撤消(&U)"));
        f.clock.advance(1499);
        QCOMPARE(windows(false), QStringList{"frmSplash"});
        f.clock.advance(1);
        QCOMPARE(windows(true), (QStringList{"frmMain", "frmSplash"}));
        f.clock.advance(500);
        QCOMPARE(windows(true), QStringList{"frmMain"});
        // The main window is the last one: closing it ends the program.
        QWidget* mainWindow = topLevel("frmMain");
        QVERIFY(mainWindow);
        mainWindow->close();
        ran = true;
    });
    QVERIFY(ran);
    QCOMPARE(result, 0);
    QVERIFY(f.messenger.shown.isEmpty());
    QVERIFY(!f.serial.isOpen(1));
}

// A click on the picture before the 15th tick leaves no window: the program ends without ever
// having made its main window.
void tst_splash::programEndsWhenSplashClosedEarly() {
    EntryFixture f;
    bool ran = false;
    const int result = f.run([&] {
        f.clock.advance(700);
        QWidget* splash = topLevel("frmSplash");
        QVERIFY(splash);
        QTest::mouseClick(splash, Qt::LeftButton, {}, QPoint(400, 300));
        QCOMPARE(windows(true), QStringList());
        f.clock.advance(5000);
        QVERIFY(!windows(false).contains(QStringLiteral("frmMain")));
        ran = true;
    });
    QVERIFY(ran);
    QCOMPARE(result, 0);
    QVERIFY(f.serial.calls.isEmpty());
}

QTEST_MAIN(tst_splash)
#include "tst_splash.moc"
