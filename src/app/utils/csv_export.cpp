/*
 * Saves generated data to a file the user picks: exportCsv() awaits a save dialog, then has a pool
 * thread build and write the bytes, and reports the result on the screen that asked. Both waits
 * are futures, so the GUI thread stays free. An empty error text stands for success. A cancelled
 * dialog or a screen that has gone ends the export without a notice.
 */
#include "app/utils/csv_export.h"

#include "app/utils/notices.h"

#include <QDir>
#include <QFileDialog>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

#include <QCoro/QCoroFuture>

#include <memory>

namespace {

// Builds and writes the file; the error text, or empty once the file is in place.
QString writeCsv(const QString &path, const std::function<QByteArray()> &build)
{
    const QByteArray bytes = build();
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed or
    // short write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

// The dialog's answer, or "rejected" when it goes away unanswered (its window closed), so the
// export that waits for it always finishes.
QFuture<int> answerOf(QFileDialog *dialog)
{
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    const auto settle = [promise](int code) {
        // One dialog can send both signals, finished first and destroyed later. The first settles
        // the promise; the second must find it finished and do nothing.
        if (promise->future().isFinished())
            return;
        promise->addResult(code);
        promise->finish();
    };
    QObject::connect(dialog, &QDialog::finished, dialog, settle);
    QObject::connect(dialog, &QObject::destroyed, [settle]() { settle(QDialog::Rejected); });
    return promise->future();
}

} // namespace

// Turns each character of the id other than ASCII letters, digits, - and _ into _: BTC/USDT with
// trades gives BTC_USDT-trades.csv. The second part is not filtered, so it must already suit a
// file name.
QString exportFileName(const QString &marketId, const QString &what)
{
    QString name = marketId;
    for (QChar &c : name) {
        const bool safe = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                          (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        if (!safe)
            c = u'_';
    }
    return name + u'-' + what + QStringLiteral(".csv");
}

QCoro::Task<> exportCsv(QWidget *from, QString fileName, std::function<QByteArray()> build)
{
    QPointer self(from);
    // Owned by the window, which outlives the screen; modal to it, so the screen cannot be
    // left behind the dialog.
    QPointer dialog =
        new QFileDialog(from->window(), QStringLiteral("导出 CSV"),
                        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                            .filePath(fileName),
                        QStringLiteral("CSV (*.csv)"));
    dialog->setObjectName(QStringLiteral("csvSaveDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->setWindowModality(Qt::WindowModal);
    QFuture<int> answer = answerOf(dialog);
    dialog->open();

    const int code = co_await answer;
    if (!dialog)
        co_return;
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (!self || code != QDialog::Accepted || chosen.isEmpty())
        co_return;

    const QString path = chosen.constFirst();
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> written = promise->future();
    promise->start();
    // build runs on a pool thread, so it must not touch widgets. QPromise cannot be copied; the
    // shared pointer lets the task be stored in a copyable function.
    QThreadPool::globalInstance()->start([promise, path, build = std::move(build)] {
        promise->addResult(writeCsv(path, build));
        promise->finish();
    });
    const QString error = co_await written;
    if (!self)
        co_return;
    if (error.isEmpty())
        showSuccessNotice(from, QStringLiteral("已导出到 ") + QDir::toNativeSeparators(path));
    else
        showErrorNotice(from, QStringLiteral("导出失败：") + error);
}
