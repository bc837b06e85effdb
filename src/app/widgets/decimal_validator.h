// The validator of number fields: what a numeric keypad for unsigned decimals can type, that is
// digits and one decimal point, with blanks around them. Letters and signs are refused as they
// are typed or pasted.
#pragma once

#include <QRegularExpressionValidator>

class DecimalValidator final : public QRegularExpressionValidator
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DecimalValidator)

public:
    explicit DecimalValidator(QObject *parent = nullptr);
};
