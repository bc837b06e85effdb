#include "core/utils/iso_time.h"

#include <QRegularExpression>

namespace {

// The basic form: date, then optionally "T" with hours and minutes, seconds, a fraction, a zone.
const QRegularExpression &basicForm()
{
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})(\d{2})(\d{2})(?:T(\d{2})(\d{2})(?:(\d{2})(?:[.,](\d+))?)?(Z|[+-]\d{2}(?:\d{2})?)?)?$)"));
    return form;
}

// The basic form rewritten with the extended form's separators, so that both are read alike.
QString extendedFromBasic(const QRegularExpressionMatch &m)
{
    QString out =
        m.captured(1) + QLatin1Char('-') + m.captured(2) + QLatin1Char('-') + m.captured(3);
    if (!m.hasCaptured(4))
        return out;
    out += QLatin1Char('T') + m.captured(4) + QLatin1Char(':') + m.captured(5);
    if (m.hasCaptured(6))
        out += QLatin1Char(':') + m.captured(6);
    if (m.hasCaptured(7))
        out += QLatin1Char('.') + m.captured(7);
    const QString zone = m.captured(8);
    if (zone.size() == 5) // "+0800"
        out += zone.left(3) + QLatin1Char(':') + zone.right(2);
    else
        out += zone; // "Z", "+08" or nothing
    return out;
}

} // namespace

std::optional<QDateTime> readIsoDateTime(const QString &text)
{
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid()) {
        if (const QRegularExpressionMatch m = basicForm().match(text); m.hasMatch())
            when = QDateTime::fromString(extendedFromBasic(m), Qt::ISODateWithMs);
    }
    if (!when.isValid())
        return std::nullopt;
    return when;
}
