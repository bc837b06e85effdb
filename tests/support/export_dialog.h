// The save dialog of the history exports, driven as a user would: a home folder of the test's
// own, the export button pressed, a name typed and "Save" clicked.
#pragma once

#include "support/window.h"

#include "core/utils/csv_writer.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// A home folder of the test's own, with a documents folder, for as long as it lives.
struct TemporaryHome
{
    TemporaryHome()
    {
        saved(home, "HOME");
        saved(config, "XDG_CONFIG_HOME");
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral(".config")).toUtf8());
        QDir(dir.path()).mkpath(QStringLiteral("Documents"));
    }
    ~TemporaryHome()
    {
        restore(home, "HOME");
        restore(config, "XDG_CONFIG_HOME");
    }
    Q_DISABLE_COPY_MOVE(TemporaryHome)

    [[nodiscard]] QString documents() const { return dir.filePath(QStringLiteral("Documents")); }

    static void saved(std::optional<QByteArray> &value, const char *name)
    {
        if (qEnvironmentVariableIsSet(name))
            value = qgetenv(name);
    }
    static void restore(const std::optional<QByteArray> &value, const char *name)
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

    QTemporaryDir dir;
    std::optional<QByteArray> home;
    std::optional<QByteArray> config;
};

// Presses the export button of `page` and returns the save dialog it opens over its window.
inline QFileDialog *openSaveDialog(QWidget *page)
{
    QTest::mouseClick(child<QAbstractButton>(page, QStringLiteral("exportButton")), Qt::LeftButton);
    QFileDialog *dialog = nullptr;
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialog = page->window()->findChild<QFileDialog *>(QStringLiteral("csvSaveDialog"))) &&
                dialog->isVisible(),
            kWaitMs);
    }();
    return dialog;
}

// Types `name` into the dialog and clicks "Save".
inline void saveAs(QFileDialog *dialog, const QString &name)
{
    auto *edit = child<QLineEdit>(dialog, QStringLiteral("fileNameEdit"));
    edit->clear();
    QTest::keyClicks(edit, name);
    QTest::mouseClick(child<QDialogButtonBox>(dialog, QStringLiteral("buttonBox"))
                          ->button(QDialogButtonBox::Save),
                      Qt::LeftButton);
}

// The file an order history export writes for two filled orders at $100, a buy at `newest` and
// a sell at `older` (epoch milliseconds), each of `quantity`.
inline QByteArray twoOrdersCsv(qint64 newest, qint64 older, const QString &quantity)
{
    const auto at = [](qint64 ms) {
        return csvTime(QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime));
    };
    return QByteArrayLiteral("\xEF\xBB\xBF") +
           (QStringLiteral("时间,方向,价格,数量\r\n") + at(newest) + QStringLiteral(",买入,100,") +
            quantity + QStringLiteral("\r\n") + at(older) + QStringLiteral(",卖出,100,") +
            quantity + QStringLiteral("\r\n"))
               .toUtf8();
}

// The whole content of the file at `path`; "<unreadable>" when it cannot be opened.
inline QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<unreadable>");
}
