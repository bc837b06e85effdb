/*
 * Builds the settings form, fills it from the server and sends it back on save. The constructor
 * creates the spinner, form and failure pages, draws once and starts the load. From then on the
 * handlers change the flags for loading, loaded, saving and LiqFade and call redraw(), which
 * derives the visible page, the notes and the button from them. The field texts live only in the
 * inputs: apply() writes them and settings() collects them, for the notes as well as for saving.
 * Loading and saving are coroutines that can outlive the page, so each checks that it still exists
 * after a wait.
 */
#include "app/whaleoi/whaleoi_create_page.h"

#include "core/utils/api_feedback.h"
#include "core/utils/json_member.h"
#include "core/utils/json_text.h"
#include "core/utils/number_text.h"
#include "app/strategy/detail_parts.h"
#include "app/theme/style_sheets.h"
#include "app/theme/whaleoi_style.h"
#include "app/utils/notices.h"
#include "app/widgets/fitting_line_edit.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/note_box.h"
#include "app/widgets/spinner.h"
#include "app/widgets/stat_row.h"
#include "app/widgets/text_label.h"
#include "app/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using S = WhaleOISetting;

// Serves both the failure page and the notice, so the two read the same.
const QString kLoadFailed = QStringLiteral("获取配置失败");
const QString kNotLoaded = QStringLiteral("尚未获取配置，无法保存");

QLabel *styledLabel(const QString &text, const QFont &font, const QColor &colour)
{
    // Has no parent yet; the layout it is added to gives it one, and with it an owner.
    auto *label = new TextLabel(text);
    label->setFont(font);
    setLabelColor(label, colour);
    return label;
}

NoteBoxStyle noteStyle(const QColor &fill, const QColor &icon)
{
    const WhaleOIStyle &s = WhaleOIStyle::get();
    return NoteBoxStyle{.fill = fill,
                        .icon = icon,
                        .text = s.noteText,
                        .font = s.noteFont,
                        .radius = s.noteRadius,
                        .iconPx = s.noteIconPx,
                        .lineHeight = s.noteLineHeight};
}

TextFieldStyle fieldStyle()
{
    const WhaleOIStyle &s = WhaleOIStyle::get();
    // A copy of the theme's style, so the changes below stay on this screen; whatever is not set
    // here keeps the theme's value.
    TextFieldStyle style = AppTheme::dark().textField;
    style.fill = Qt::transparent;
    style.border = s.fieldBorder;
    style.focusBorder = s.fieldFocus;
    style.text = s.fieldText;
    style.radius = s.fieldRadius;
    style.height = s.fieldHeight;
    return style;
}

} // namespace

WhaleOICreatePage::WhaleOICreatePage(ApiKey key, QWidget *parent, ApiClient &client)
    : Screen(parent)
    , m_key(std::move(key))
    , m_api(client)
{
    setObjectName(QStringLiteral("whaleOICreatePage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *header = new HeaderBar;
    header->showBackButton();
    header->setTitle(QStringLiteral("全局策略配置"));
    connect(header, &HeaderBar::backRequested, this, [this]() { back(); });
    outer->addWidget(header);

    m_body = new QStackedWidget;
    m_body->setObjectName(QStringLiteral("settingsBody"));
    m_spinnerState = new QWidget;
    m_spinnerState->setObjectName(QStringLiteral("loadingState"));
    auto *centre = new QVBoxLayout(m_spinnerState);
    centre->addWidget(new Spinner, 0, Qt::AlignCenter);
    m_body->addWidget(m_spinnerState);
    m_formState = buildForm();
    m_body->addWidget(m_formState);
    // A failed load shows no form: its texts would read as the user's settings, and one press on
    // save would write them over the real ones.
    m_failedState = buildFailedState();
    m_body->addWidget(m_failedState);
    outer->addWidget(m_body, 1);

    // Must follow buildForm(), because redraw() reads every field and writes to the notes. It
    // shows the spinner, as m_loading starts out true. The task returned by loadSettings() is
    // dropped on purpose of no one waiting for it: a QCoro task starts at once and runs on without
    // its handle.
    redraw();
    loadSettings();
}

QString WhaleOICreatePage::fieldName(WhaleOISetting setting)
{
    // Looked up by the setting's numeric value, so the order must follow the enum. A name left out
    // would still compile and leave an empty string at the end.
    static const std::array<QString, kWhaleOISettingCount> names{
        QStringLiteral("topNField"),
        QStringLiteral("orderAmountField"),
        QStringLiteral("stopLossField"),
        QStringLiteral("fadeOrderAmountField"),
        QStringLiteral("fadeStopLossPctField"),
        QStringLiteral("fadeTrailingCallbackField"),
        QStringLiteral("fadeSpikeMultiplierField"),
        QStringLiteral("fadeFadeMultiplierField"),
        QStringLiteral("fadeMinLiqRatioField"),
        QStringLiteral("fadeMinConsecNetShortField"),
        QStringLiteral("fadeMaxArmedBarsField"),
        QStringLiteral("fadeMin24hVolumeField"),
    };
    return names.at(static_cast<std::size_t>(setting));
}

// Makes one row of label, input and optional unit. A width of 0 stands for the style's usual field
// width; the form passes 90 and 110 for the two rows that differ.
QWidget *WhaleOICreatePage::buildInputRow(const QString &label, WhaleOISetting setting,
                                          const QString &suffix, int width)
{
    const WhaleOIStyle &s = WhaleOIStyle::get();
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addWidget(styledLabel(label, s.rowLabelFont, s.rowLabel), 1);
    // The row's width is where the field starts: a longer value widens it, so it shows whole.
    auto *input = new FittingLineEdit(whaleOISettingSpec(setting).initialText,
                                      width > 0 ? width : s.fieldWidth);
    input->setObjectName(fieldName(setting));
    input->setFixedHeight(s.fieldHeight);
    input->setAlignment(Qt::AlignCenter);
    input->setFont(s.fieldFont);
    // A numeric keypad with a point; the field still takes any text, and sending reads it.
    input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // settings() and apply() use these pointers without a null check, so every setting needs its
    // row before either of them runs.
    m_fields.at(static_cast<std::size_t>(setting)) = input;
    // Enter in any field saves, as the button under the form does.
    connect(input, &QLineEdit::returnPressed, this, [this]() { submit(); });
    line->addWidget(input);
    if (!suffix.isEmpty()) {
        line->addSpacing(s.unitGap);
        line->addWidget(styledLabel(suffix, s.unitFont, s.unitText));
    }
    return row;
}

QWidget *WhaleOICreatePage::buildFailedState()
{
    const WhaleOIStyle &s = WhaleOIStyle::get();
    const AppTheme &theme = AppTheme::dark();
    QWidget *state =
        emptyStatePage(IconGlyph::Warning, kLoadFailed, QStringLiteral("loadFailedState"));
    // This page lies outside the form's content widget and does not inherit its sheet, so it sets
    // the button style itself.
    state->setStyleSheet(primaryButtonSheet(theme.primaryButton));
    auto *retry = new QPushButton(QStringLiteral("重新获取配置"));
    retry->setObjectName(QStringLiteral("reloadButton"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setFont(theme.font(theme.primaryButton.role, QFont::DemiBold));
    connect(retry, &QPushButton::clicked, this, [this]() { reload(); });
    // Relies on emptyStatePage() using a vertical layout whose last item is a stretch. With 4
    // items the button goes in at index 3 and the stretch moves to 4.
    auto *column = qobject_cast<QVBoxLayout *>(state->layout());
    column->setContentsMargins(s.formMargin, s.formMargin, s.formMargin, s.formMargin);
    // Under the text, above the closing stretch.
    column->insertWidget(column->count() - 1, retry);
    return state;
}

QWidget *WhaleOICreatePage::buildForm()
{
    const WhaleOIStyle &s = WhaleOIStyle::get();
    const AppTheme &theme = AppTheme::dark();
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    // Lets the content follow the viewport's width and fill its height, which gives the closing
    // stretch room to work.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(scrollAreaSheet(theme.colors));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("settingsContent"));
    // Set on the content widget so that it reaches all the inputs and the save button below it.
    content->setStyleSheet(textFieldSheet(fieldStyle()) + primaryButtonSheet(theme.primaryButton));
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(s.formMargin, s.formMargin, s.formMargin, s.formMargin);
    column->setSpacing(0);

    column->addWidget(styledLabel(QStringLiteral("自动化追踪参数"), s.sectionFont, s.sectionText));
    // The gap goes above each row and none follows the last one, so whatever comes next adds its
    // own spacing. The list's type is left open because the two calls pass arrays of different
    // lengths, 3 and 9.
    const auto addRows = [&](QVBoxLayout *into, int gap, auto rows) {
        for (const auto &[label, setting, suffix, width] : rows) {
            into->addSpacing(gap);
            into->addWidget(buildInputRow(label, setting, suffix, width));
        }
    };
    // The loop above unpacks these members by position, so their order must stay label, setting,
    // suffix, width.
    struct Row
    {
        QString label;
        WhaleOISetting setting;
        QString suffix;
        int width;
    };
    addRows(column, s.rowGap,
            std::array{
                Row{QStringLiteral("追踪榜单前几名 (Top N)"), S::topN, QStringLiteral("名"), 0},
                Row{QStringLiteral("一键开仓金额"), S::orderAmount, QStringLiteral("USDT"), 0},
                Row{QStringLiteral("强制止损比例 (%)"), S::stopLoss, QStringLiteral("%"), 0},
            });
    column->addSpacing(s.rowGap);
    // Created without text; redraw() writes it, as it quotes the fields. The LiqFade note below
    // works the same way.
    m_info = new NoteBox(IconGlyph::Info, noteStyle(s.infoFill, s.infoIcon));
    m_info->setObjectName(QStringLiteral("infoNote"));
    column->addWidget(m_info);

    column->addSpacing(32);
    auto *switchRow = new QHBoxLayout;
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->addWidget(
        styledLabel(QStringLiteral("爆仓衰减做空 (LiqFade)"), s.sectionFont, s.sectionText), 1);
    m_switch = new ToggleSwitch({s.switchOn, s.switchOff, s.switchKnob});
    m_switch->setObjectName(QStringLiteral("liqFadeSwitch"));
    // Only the flag is stored here; redraw() then shows or hides the LiqFade rows to match.
    connect(m_switch, &ToggleSwitch::clicked, this, [this](bool on) {
        m_liqFadeEnabled = on;
        redraw();
    });
    switchRow->addWidget(m_switch);
    column->addLayout(switchRow);

    // One container for all LiqFade rows, so a single call hides them. Hidden inputs keep their
    // texts, and settings() still collects them.
    m_fadeSection = new QWidget;
    m_fadeSection->setObjectName(QStringLiteral("liqFadeSection"));
    auto *fade = new QVBoxLayout(m_fadeSection);
    fade->setContentsMargins(0, 0, 0, 0);
    fade->setSpacing(0);
    addRows(
        fade, s.fadeRowGap,
        std::array{
            Row{QStringLiteral("开仓金额"), S::fadeOrderAmount, QStringLiteral("USDT"), 0},
            Row{QStringLiteral("止损比例"), S::fadeStopLossPct, QStringLiteral("%"), 0},
            Row{QStringLiteral("追踪止盈回调"), S::fadeTrailingCallback, QStringLiteral("%"), 0},
            Row{QStringLiteral("峰值触发倍数"), S::fadeSpikeMultiplier, QStringLiteral("x"), 0},
            Row{QStringLiteral("衰减确认倍数"), S::fadeFadeMultiplier, QStringLiteral("x"), 0},
            Row{QStringLiteral("爆仓/OI 比值门槛"), S::fadeMinLiqRatio, QString(), 90},
            Row{QStringLiteral("连续净空爆仓窗口"), S::fadeMinConsecNetShort, QStringLiteral("个"),
                0},
            Row{QStringLiteral("最大等待 bar 数"), S::fadeMaxArmedBars, QStringLiteral("bars"), 0},
            Row{QStringLiteral("最小24h交易额"), S::fadeMin24hVolume, QStringLiteral("USDT"), 110},
        });
    fade->addSpacing(s.rowGap);
    m_warning = new NoteBox(IconGlyph::Bolt, noteStyle(s.warnFill, s.warnIcon));
    m_warning->setObjectName(QStringLiteral("liqFadeNote"));
    fade->addWidget(m_warning);
    column->addWidget(m_fadeSection);

    column->addSpacing(28);
    m_save = new QPushButton;
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setFont(theme.font(theme.primaryButton.role, QFont::DemiBold));
    connect(m_save, &QPushButton::clicked, this, [this]() { submit(); });
    // The spinner sits inside the button, where the caption would be; redraw() empties the caption
    // while the spinner shows.
    auto *inButton = new QHBoxLayout(m_save);
    inButton->setContentsMargins(0, 0, 0, 0);
    m_saveSpinner = new Spinner(20);
    m_saveSpinner->setObjectName(QStringLiteral("saveSpinner"));
    m_saveSpinner->setColour(theme.primaryButton.text);
    inButton->addWidget(m_saveSpinner, 0, Qt::AlignCenter);
    column->addWidget(m_save);
    // Takes up spare height, so the rows stay together at the top on a tall screen.
    column->addStretch(1);
    return scroll;
}

WhaleOISettings WhaleOICreatePage::settings() const
{
    WhaleOISettings out;
    // Texts are taken as typed, with no parsing or range check at this point.
    for (std::size_t i = 0; i < kWhaleOISettingCount; ++i)
        out.texts.at(i) = m_fields.at(i)->text();
    out.liqFadeEnabled = m_liqFadeEnabled;
    return out;
}

// Changes the inputs and the flag but draws nothing; the caller has to run redraw() afterwards, as
// loadSettings() does.
void WhaleOICreatePage::apply(const WhaleOISettings &settings)
{
    for (std::size_t i = 0; i < kWhaleOISettingCount; ++i) {
        // Setting even the same text would move the cursor to the end and clear the undo history,
        // so equal texts are left alone.
        if (m_fields.at(i)->text() != settings.texts.at(i))
            m_fields.at(i)->setText(settings.texts.at(i));
    }
    m_liqFadeEnabled = settings.liqFadeEnabled;
}

void WhaleOICreatePage::redraw()
{
    // Loading comes first: a retry after a failure shows the spinner, then the form or the failure
    // page, depending on m_loaded.
    m_body->setCurrentWidget(m_loading ? m_spinnerState : m_loaded ? m_formState : m_failedState);
    // The notes quote the inputs as they stand at this call.
    const WhaleOISettings now = settings();
    m_info->setText(QStringLiteral("此配置为全局生效。后台追踪器会自动跟踪前 ") +
                    now.text(S::topN) +
                    QStringLiteral(" 名涨幅币种。\n\n当你尝试一键开仓时，将每次使用 ") +
                    now.text(S::orderAmount) + QStringLiteral(" USDT 创建仓位，并设置 ") +
                    now.text(S::stopLoss) + QStringLiteral("% 的移动护驾止损。"));
    // Shown in millions: "50000000" becomes 50 and reads "50M". A text that is no number counts as
    // 0 in the note, while the input keeps what was typed.
    const double volume = parseReal(now.text(S::fadeMin24hVolume)).value_or(0);
    m_warning->setText(
        QStringLiteral("检测空头集中爆仓高潮，等待动量衰减后自动做空。\n\n触发条件: "
                       "空爆仓 > 前10窗口均值×") +
        now.text(S::fadeSpikeMultiplier) + QStringLiteral(" → 等待衰减到 ×") +
        now.text(S::fadeFadeMultiplier) + QStringLiteral(" 以下且连续 ") +
        now.text(S::fadeMinConsecNetShort) +
        QStringLiteral(" 个窗口净空爆仓 → 自动开空。\n\n过滤条件: 24h交易额必须 ≥ ") +
        fixedDecimal(volume / 1000000.0, 0) + QStringLiteral("M USDT。"));
    m_switch->setChecked(m_liqFadeEnabled);
    m_fadeSection->setVisible(m_liqFadeEnabled);
    // Blocks the button only; Enter in a field still reaches submit(), which turns it away through
    // m_saving.
    m_save->setEnabled(!m_saving);
    m_save->setText(m_saving ? QString() : QStringLiteral("保存全局配置"));
    m_saveSpinner->setVisible(m_saving);
}

QCoro::Task<> WhaleOICreatePage::loadSettings()
{
    // Becomes null if the page is destroyed during the wait. Until it has been checked after a
    // wait, no member may be touched.
    QPointer self(this);
    try {
        const ApiClient::Reply reply = co_await m_api.getWhaleOISettingsWithBody(m_key.id);
        if (!self)
            co_return; // closed while we waited
        // A refused reply or one without data skips this block and leaves m_loaded false, so the
        // failure page appears.
        if (isApiSuccess(reply.object) && hasValue(reply.object, QLatin1StringView("data"))) {
            // The body as sent tells a saved 10.0 from 10; a wrapped list reply has no member.
            const std::optional<QByteArray> dataText = rawMemberText(reply.body, u"data");
            // The byte view borrows from dataText, which therefore has to live until the call
            // returns.
            const WhaleOISettingsRead read = readWhaleOISettings(
                reply.object.value(QLatin1StringView("data")), settings(),
                dataText ? std::optional<QByteArrayView>(*dataText) : std::nullopt);
            apply(read.settings);
            // Malformed settings have already been written to the inputs, but m_loaded stays
            // false, so the form remains hidden and they cannot be saved.
            if (read.malformed)
                showErrorNotice(this, kLoadFailed);
            else
                m_loaded = true;
        }
    } catch (...) {
        if (!self)
            co_return;
        showErrorNotice(this, kLoadFailed);
    }
    // Reached after success, refusal and exception alike, so the spinner ends in each case while
    // the page exists.
    m_loading = false;
    redraw();
}

void WhaleOICreatePage::reload()
{
    // Keeps two loads from running side by side and writing to the same inputs.
    if (m_loading)
        return;
    // loadSettings() clears this flag but never sets it, so it has to be set here, before the
    // redraw that shows the spinner.
    m_loading = true;
    redraw();
    loadSettings();
}

QCoro::Task<> WhaleOICreatePage::submit()
{
    QPointer self(this);
    if (m_saving)
        co_return;
    // Refuses here as well, so the rule does not rest on the form being hidden. It stands before
    // m_saving is set, because this return would not reset it.
    if (!m_loaded) {
        showErrorNotice(this, kNotLoaded);
        co_return;
    }
    // Set before the wait, so a second press or Enter during the request is turned away above.
    m_saving = true;
    redraw();
    // Collected before the wait: the inputs stay editable while saving, and later typing is not
    // part of this request.
    const JsonBody body = settings().toBody();
    try {
        const QJsonObject reply = co_await m_api.setWhaleOISettings(m_key.id, body);
        // The page may be gone, or still exist but already be completed; either way there is
        // nothing left to finish or report.
        if (!self || completion().isDone())
            co_return;
        if (isApiSuccess(reply)) {
            // Leaves m_saving true, so nothing more can be sent while the screen closes.
            finish(QStringLiteral("全局设置已生效"));
            co_return;
        }
        // The page stays open with the typed texts, ready for another try.
        showErrorNotice(this, apiErrorMessage(reply, QStringLiteral("保存失败")));
    } catch (...) {
        // The current exception is available only inside this handler, so its text is taken here.
        const QString message =
            exceptionMessage(std::current_exception(), QStringLiteral("操作失败"));
        if (!self || completion().isDone())
            co_return;
        showErrorNotice(this, message);
    }
    // Only the failure paths get here; they bring back the caption and enable the button again.
    m_saving = false;
    redraw();
}
