// The window's desktop identity: the desktop file name it announces matches the installed entry,
// and the icon comes out drawn at every size a shell asks for.
#include "app/desktop_identity.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QTest>
#include <QWidget>

class DesktopIdentityTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyDesktopIdentity(); }

    // A shell groups the window with the entry whose file name is the announced one, and shows
    // the entry's icon, which the package installs under the same id.
    void desktopEntryMatchesTheWindow()
    {
        const QFileInfo entry(QStringLiteral(TORVANE_DESKTOP_FILE));
        QVERIFY2(entry.exists(), qPrintable(entry.filePath()));
        QCOMPARE(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"), entry.fileName());

        QSettings desktop(entry.filePath(), QSettings::IniFormat);
        desktop.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(desktop.value(QStringLiteral("Icon")).toString(), desktopFileId());
        QCOMPARE(desktop.value(QStringLiteral("Exec")).toString(), QStringLiteral("torvane"));
    }

    void iconAtEverySize_data()
    {
        QTest::addColumn<int>("size");
        for (const int size : appIconSizes())
            QTest::addRow("%dpx", size) << size;
    }

    // Drawn, not empty: the badge fills the middle and leaves its rounded corners clear.
    void iconAtEverySize()
    {
        QFETCH(int, size);
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        const QImage image = icon.pixmap(size, size).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }

    // Every top-level window, the main one included, carries the icon without setting its own.
    void windowsCarryTheIcon()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
        QVERIFY(window.windowHandle() != nullptr);
        QVERIFY(!window.windowHandle()->icon().isNull());
    }
};

QTEST_MAIN(DesktopIdentityTest)
#include "app_desktop_identity_test.moc"
