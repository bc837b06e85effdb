// Comma-separated text for the history exports: UTF-8 with a byte order mark so spreadsheet
// programs read the Chinese headers, fields quoted where they hold a comma, a quote or a line
// break, and the figures and times in forms any spreadsheet reads back unchanged.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

class CsvWriter final
{
public:
    explicit CsvWriter(const QStringList &header);

    // One record. A row shorter than the header is padded with empty fields.
    void addRow(const QStringList &fields);

    // The byte order mark, the header and the rows, each line ended by CR LF.
    [[nodiscard]] QByteArray bytes() const;

private:
    void appendLine(const QStringList &fields);

    qsizetype m_columns = 0;
    QString m_text;
};

// The field as written: in double quotes, with its quotes doubled, when it holds a comma, a
// quote, CR or LF; otherwise as it is.
[[nodiscard]] QString csvField(const QString &field);

// The shortest plain decimal that reads back as the same double: no exponent, no thousands
// separators, no ".0" on whole numbers (0.0000001, 65000). Empty for NaN and infinities.
[[nodiscard]] QString csvDecimal(double value);

// ISO 8601 with the offset of the time's own zone (2026-03-14T08:00:00+08:00); milliseconds
// only when there are some. Empty for an invalid time.
[[nodiscard]] QString csvTime(const QDateTime &time);
