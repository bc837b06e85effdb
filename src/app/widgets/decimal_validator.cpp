#include "app/widgets/decimal_validator.h"

DecimalValidator::DecimalValidator(QObject *parent)
    // ASCII digits only: the readers of these fields take no other digits, and no sign.
    : QRegularExpressionValidator(
          QRegularExpression(QStringLiteral(" *([0-9]+\\.?[0-9]*|\\.[0-9]+)? *")), parent)
{}
