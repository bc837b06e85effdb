/*
 * Builds a bare page widget that carries only its object name.
 */
#include "pages/funding_rates_page.h"

FundingRatesPage::FundingRatesPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fundingRatesPage"));
}
