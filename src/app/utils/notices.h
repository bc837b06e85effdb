// The success and error notices every screen uses to report an outcome.
#pragma once

#include <QString>

class QWidget;

// Both do nothing when `from` is no longer shown in a window with a notice area.
void showSuccessNotice(const QWidget *from, const QString &message);
void showErrorNotice(const QWidget *from, const QString &message);
