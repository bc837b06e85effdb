// Saving an exported history: the user picks the file in the desktop's save dialog (the
// documents folder by default), then the CSV text is built and written off the UI thread so a
// large history does not freeze the window. The outcome is reported as a notice.
#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

// `fileName` is the suggested name; `build` runs on a worker thread, so it must own what it
// reads (copies of the records, which are implicitly shared and cheap to copy). Finishes
// without a notice when the user cancels or `from` goes away meanwhile.
QCoro::Task<> exportCsv(QWidget *from, QString fileName, std::function<QByteArray()> build);

// A suggested file name from a market id the server sent and what the file holds
// ("BTCUSDT-funding-history.csv"): characters other than letters, digits, '-' and '_' become
// '_', so the name cannot point into another folder.
[[nodiscard]] QString exportFileName(const QString &marketId, const QString &what);
