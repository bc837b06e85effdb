// The style sheets of the widgets Qt draws itself, each built from the theme's tokens. Screens
// ask for a sheet by what the widget is; no screen writes a sheet of its own.
#pragma once

#include "app/theme/app_theme.h"

#include <QString>

// Every text field and drop-down box: filled, a hairline frame, the accent frame when focused.
[[nodiscard]] QString textFieldSheet(const TextFieldStyle &style);
// The list a drop-down opens: bar colour, hairline frame, roomy rows, the current one tinted.
[[nodiscard]] QString dropDownListSheet(const ColorRoles &colors);
// A drop-down with neither box nor frame, read as part of the line it sits in (a sort choice).
[[nodiscard]] QString bareDropDownSheet(const QColor &text);

// The full-width main action ("Sign in", "Save").
[[nodiscard]] QString primaryButtonSheet(const ButtonStyle &style);
// A text button of a dialog ("取消", "稍后"), tinted in its own colour under the pointer.
[[nodiscard]] QString flatButtonSheet(const QColor &text, TextRole role);
// A button drawn as an outline in its text colour ("退出登录").
[[nodiscard]] QString outlineButtonSheet(const ButtonStyle &style);
// A small filled button of a strategy screen (detail actions, "加载更多"), dimmed when disabled.
[[nodiscard]] QString compactButtonSheet(const QColor &fill, const QColor &text);
// A push button held at `height`, for a main action lower than the primary button.
[[nodiscard]] QString buttonHeightSheet(int height);
// A tool button that is only its text and icon (tab bar items, the strategy selector).
[[nodiscard]] QString plainToolButtonSheet(const QColor &text, int padX);
// A round icon button that tints under the pointer.
[[nodiscard]] QString iconButtonSheet(int radius, const QColor &hover);

// Scroll areas: no frame, a thin handle, no arrows.
[[nodiscard]] QString scrollAreaSheet(const ColorRoles &colors);
// A list view straight on the screen's background, with the scroll areas' handle.
[[nodiscard]] QString listViewSheet(const ColorRoles &colors);
// A menu that opens from a header.
[[nodiscard]] QString menuSheet(const ColorRoles &colors);
// A thin progress bar: a track and its filled part, both rounded.
[[nodiscard]] QString progressBarSheet(const QColor &track, const QColor &chunk);

// A small rounded button in its colour on a faint tint of it ("启动" on a Whale OI card).
[[nodiscard]] QString smallTintButtonSheet(const QColor &colour);
// One of a row of equal checkable tab buttons: the checked one framed in the accent colour on the
// card colour, the others framed by a hairline in the dim text colour.
[[nodiscard]] QString segmentTabSheet(const ColorRoles &colors, TextRole role);
// A small tappable tag: its text on a fill, framed by `border` unless that is transparent
// (a close action on a position, a link to a list). `selector` names the buttons it styles, so
// that one sheet on a container styles every such button inside it.
[[nodiscard]] QString tagButtonSheet(const QColor &text, const QColor &fill, const QColor &border,
                                     int radius, TextRole role,
                                     const QString &selector = QStringLiteral("QPushButton"));
// A small tag in its colour on a faint tint of it, for the labels `selector` names.
[[nodiscard]] QString tagSheetFor(const QString &selector, const QColor &colour);
// A small tag in its colour on a faint tint of it: a strategy's state, an order's side.
[[nodiscard]] QString tagSheet(const QColor &colour);
// The text colour of a label.
[[nodiscard]] QString textColourSheet(const QColor &colour);
// A plain area of one colour (a rule, the handle of a sheet).
[[nodiscard]] QString fillSheet(const QColor &colour, int radius = 0);
// The widget named `objectName` drawn as a card: fill, hairline frame, rounded corners.
[[nodiscard]] QString cardSheet(const QString &objectName, const CardStyle &style);
// The panel of a modal overlay drawn as a card (dialogs).
[[nodiscard]] QString dialogPanelSheet(const CardStyle &style);
// The panel of a bottom sheet: rounded top corners and a hairline along the top only.
[[nodiscard]] QString bottomSheetPanelSheet(const CardStyle &style);

// The transient notice of a success or of an error.
[[nodiscard]] QString noticeSheet(const NoticeStyle &style, bool success);
// The error box of the login screen: the loss colour on a tint of it.
[[nodiscard]] QString errorBoxSheet(const QColor &loss);
