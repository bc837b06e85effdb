/*
 * Builds CSV text in memory: the constructor writes the header as the first line and its size sets
 * the minimum width, later rows pass through the same line builder, and UTF-8 encoding waits until
 * the bytes are requested. Fields are escaped here, but numbers and times must arrive as text.
 */
#include "core/utils/csv_writer.h"

#include "core/utils/number_text.h"

#include <algorithm>
#include <cstdlib>

CsvWriter::CsvWriter(const QStringList &header)
    : m_columns(header.size())
{
    appendLine(header);
}

void CsvWriter::addRow(const QStringList &fields)
{
    appendLine(fields);
}

QByteArray CsvWriter::bytes() const
{
    return QByteArrayLiteral("\xEF\xBB\xBF") + m_text.toUtf8();
}

void CsvWriter::appendLine(const QStringList &fields)
{
    // Extra fields are kept: under a 3-column header, 2 fields gain an empty third, while 4 fields
    // stay 4.
    const qsizetype columns = std::max(m_columns, fields.size());
    for (qsizetype i = 0; i < columns; ++i) {
        if (i > 0)
            m_text += u',';
        if (i < fields.size())
            m_text += csvField(fields.at(i));
    }
    m_text += QLatin1StringView("\r\n");
}

QString csvField(const QString &field)
{
    const bool needsQuotes = field.contains(u',') || field.contains(u'"') ||
                             field.contains(u'\r') || field.contains(u'\n');
    if (!needsQuotes)
        return field;
    QString quoted = field;
    // Doubling comes before wrapping, or the outer quotes would be doubled too.
    quoted.replace(u'"', QLatin1StringView("\"\""));
    return u'"' + quoted + u'"';
}

QString csvDecimal(double value)
{
    return plainDecimal(value);
}

QString csvTime(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    QString text = time.toString(time.time().msec() != 0 ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                                         : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    const int offset = time.offsetFromUtc();
    // The sign is written separately: -12600 seconds gives 210 minutes, hence -03:30.
    const int minutes = std::abs(offset) / 60;
    text += offset < 0 ? u'-' : u'+';
    text += QStringLiteral("%1:%2")
                .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text;
}
