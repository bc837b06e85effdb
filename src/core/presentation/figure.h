// A figure as a screen shows it: its text and the role of its colour. The core names the role and
// the window maps it onto its theme, so the rules that pick both are tested without widgets.
#pragma once

#include <QString>

enum class FigureTone {
    plain,  // the text colour: the figure's colour says nothing
    dim,    // dim text: a count with nothing waiting on it
    accent, // the accent: more money bought than sold
    profit, // profit green: gains, long positions, filled buys waiting to be sold
    loss,   // loss red: losses, fees, short positions, filled sells waiting to be bought back
};

struct Figure
{
    QString text;
    FigureTone tone = FigureTone::plain;

    friend bool operator==(const Figure &, const Figure &) = default;
};
