// Checks that texts from the server or the user reach the screen as typed, never read as markup.
#pragma once

#include <QLabel>
#include <QStringList>
#include <QTest>

// The labels under `root` that would read a text as markup, as "name: text". Labels that only
// show a picture are left out.
inline QStringList labelsReadingMarkup(const QWidget *root)
{
    QStringList out;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->textFormat() == Qt::PlainText)
            continue;
        if (label->text().isEmpty() && !label->pixmap().isNull())
            continue;
        out << label->objectName() + QStringLiteral(": ") + label->text();
    }
    return out;
}

// What `label` puts on screen: its text as typed when it is plain, without the tags when it is
// read as markup. Found by selecting all of it, as a user could.
inline QString shownText(QLabel *label)
{
    const Qt::TextInteractionFlags flags = label->textInteractionFlags();
    label->setTextInteractionFlags(Qt::TextSelectableByKeyboard);
    QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
    const QString shown = label->selectedText();
    label->setTextInteractionFlags(flags);
    return shown;
}
