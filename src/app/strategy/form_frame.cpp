#include "app/strategy/form_frame.h"

#include "core/models/strategy_reply.h"
#include "core/utils/number_text.h"
#include "app/theme/app_theme.h"
#include "app/theme/style_sheets.h"
#include "app/utils/app_scope.h"
#include "app/utils/notices.h"
#include "app/widgets/decimal_validator.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/stat_row.h"
#include "app/widgets/text_label.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

QString prefillText(const FormField &field, double stored)
{
    if (field.kind == FormField::Kind::whole)
        return QString::number(static_cast<qint64>(stored));
    if (field.blankAtZero && !(stored > 0))
        return QString();
    const double shown = stored * field.scale;
    if (field.decimals >= 0)
        return fixedDecimal(shown, field.decimals);
    // Never in exponent form: the field takes digits and one point only, so "1e-7" could not be
    // edited (taking a digit away leaves "1e-", which reads as 0).
    const QString text = plainDecimal(shown);
    return text.contains(u'.') ? text : text + QStringLiteral(".0");
}

QString sentText(const QString &typed, FormField::TextForm form)
{
    switch (form) {
    case FormField::TextForm::asTyped:
        return typed;
    case FormField::TextForm::trimmed:
        return typed.trimmed();
    case FormField::TextForm::trimmedUpper:
        return typed.trimmed().toUpper();
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return typed;
}

} // namespace

FormFrame::FormFrame(Setup setup, QWidget *parent)
    : Screen(parent)
    , m_profile(ExchangeProfile::of(setup.exchange))
    , m_strategyKey(std::move(setup.strategyKey))
    , m_fields(std::move(setup.fields))
    , m_missingText(std::move(setup.missingText))
    , m_create(std::move(setup.create))
    , m_edit(std::move(setup.edit))
    , m_createCall(setup.createCall)
    , m_updateCall(setup.updateCall)
    , m_service(setup.exchange)
{
    const AppTheme &theme = AppTheme::dark();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *header = new HeaderBar;
    header->showBackButton();
    // texts() picks the mode by m_strategyKey, which the initialiser list has already set.
    header->setTitle(texts().title);
    connect(header, &HeaderBar::backRequested, this, [this]() { back(); });
    outer->addWidget(header);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("formScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(scrollAreaSheet(theme.colors));
    outer->addWidget(scroll, 1);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("formContent"));
    content->setStyleSheet(textFieldSheet(theme.textField) +
                           primaryButtonSheet(theme.primaryButton));
    scroll->setWidget(content);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(0);

    const Exchange exchange = m_profile.exchange;
    for (const FormField &field : m_fields) {
        // An edit form starts empty instead of with the create-mode text, so a default cannot pass
        // for a stored value when prefill() finds none.
        auto *input = new QLineEdit(isEdit() ? QString() : field.initial[exchange]);
        input->setObjectName(field.name);
        input->setPlaceholderText(field.hint[exchange]);
        input->setFont(theme.font(TextRole::body));
        // Unsigned decimals only, as a numeric keypad would type them. A text that still does
        // not read as a number (a lone point, one set by the program) is sent as 0.
        if (field.kind != FormField::Kind::text) {
            input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            input->setValidator(new DecimalValidator(input));
        }
        // Enter in any field sends the form, as the button under it does.
        connect(input, &QLineEdit::returnPressed, this, [this]() { submit(); });
        // Names must be unique in the table: a repeated one would replace the earlier input here,
        // and both rows would then read the same widget.
        m_inputs.insert(field.name, input);
    }
}

FormFrame::~FormFrame() = default;

QWidget *FormFrame::fieldBox(const QString &name)
{
    const AppTheme &theme = AppTheme::dark();
    const auto field = std::find_if(m_fields.cbegin(), m_fields.cend(),
                                    [&name](const FormField &f) { return f.name == name; });
    // The name must come from the table, as the iterator is dereferenced below without another
    // check.
    Q_ASSERT(field != m_fields.cend());
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *label = new TextLabel(field->label);
    label->setFont(theme.font(TextRole::label, QFont::Medium));
    setLabelColor(label, theme.textField.label);
    column->addWidget(label);
    // The input is the one made by the constructor, not a copy: asking for the same name twice
    // would move it out of the first box.
    column->addWidget(m_inputs.value(name));
    return box;
}

QGridLayout *FormFrame::fieldPairs(const QStringList &names)
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // Index 0 and 1 fill row 0, index 2 starts row 1. With an odd count the last field keeps the
    // left half.
    for (qsizetype i = 0; i < names.size(); ++i)
        grid->addWidget(fieldBox(names.at(i)), static_cast<int>(i / 2), static_cast<int>(i % 2));
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return grid;
}

void FormFrame::addSubmitButton()
{
    m_column->addSpacing(24);
    m_submit = new QPushButton;
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setCursor(Qt::PointingHandCursor);
    const AppTheme &theme = AppTheme::dark();
    m_submit->setFont(theme.font(theme.primaryButton.role, QFont::DemiBold));
    connect(m_submit, &QPushButton::clicked, this, [this]() { submit(); });
    // The stretch after the button takes the spare height, so anything added to the column later
    // would land below it.
    m_column->addWidget(m_submit);
    m_column->addStretch(1);
    redraw();
}

void FormFrame::prefill(const QJsonObject &stored)
{
    for (const FormField &field : m_fields) {
        const QJsonValue value = stored.value(field.key);
        // A missing member leaves the input as it is. A JSON null is not undefined: it goes on and
        // reads as an empty text or 0.
        if (value.isUndefined())
            continue;
        m_inputs.value(field.name)
            ->setText(field.kind == FormField::Kind::text ? value.toString()
                                                          : prefillText(field, value.toDouble()));
    }
}

QJsonObject FormFrame::values() const
{
    QJsonObject out;
    const Exchange exchange = m_profile.exchange;
    for (const FormField &field : m_fields) {
        const QString typed = m_inputs.value(field.name)->text();
        switch (field.kind) {
        case FormField::Kind::text:
            out.insert(field.key, sentText(typed, field.textForm[exchange]));
            break;
        case FormField::Kind::decimal:
            // Reverses the scaling of prefillText(): a typed 1.5 with scale 100 is sent as 0.015.
            out.insert(field.key, parseReal(typed).value_or(0) / field.scale);
            break;
        case FormField::Kind::whole: {
            // A count the record cannot hold is left out, so the record's default stands.
            const std::optional<qint64> count = parseInteger(typed);
            // The range is checked before narrowing: 3000000000 fits the parsed 64 bits but not an
            // int, so it is left out instead of wrapping.
            if (count && *count >= std::numeric_limits<int>::min() &&
                *count <= std::numeric_limits<int>::max())
                out.insert(field.key, static_cast<int>(*count));
            break;
        }
        }
    }
    return out;
}

std::optional<ApiKey> FormFrame::actingKey() const
{
    return m_profile.activeKey(keyProvider(this));
}

bool FormFrame::requiredMissing() const
{
    const Exchange exchange = m_profile.exchange;
    return std::any_of(m_fields.cbegin(), m_fields.cend(), [&](const FormField &field) {
        if (!field.required[exchange])
            return false;
        const QString typed = m_inputs.value(field.name)->text();
        const bool trims = field.kind == FormField::Kind::text || field.blanksAreEmpty;
        return trims ? typed.trimmed().isEmpty() : typed.isEmpty();
    });
}

// Needs m_submit, so addSubmitButton() must have run before the form can be submitted.
void FormFrame::redraw()
{
    m_submit->setEnabled(!m_busy);
    m_submit->setText(m_busy ? texts().busyButton : texts().button);
}

QCoro::Task<> FormFrame::submit()
{
    QPointer self(this);
    // Disabling the button is not enough, because Enter in a field calls submit() directly.
    if (m_busy)
        co_return;
    if (requiredMissing()) {
        showErrorNotice(this, m_missingText[m_profile.exchange]);
        co_return;
    }
    // From here on, each exit that leaves the form open has to clear m_busy and redraw, or the
    // button stays disabled.
    m_busy = true;
    redraw();
    const std::optional<ApiKey> key = actingKey();
    if (!key) {
        showErrorNotice(this, m_profile.missingKeyText);
        m_busy = false;
        redraw();
        co_return;
    }
    // Taken before the await, so typing during the request does not change what is sent.
    const JsonBody sent = config();
    const ModeTexts &mode = texts();
    // The lambda runs on the spot. An update passes the strategy key and the bare config; a create
    // wraps the config in a "config" member.
    QCoro::Task<QJsonObject> request = [&]() {
        if (m_strategyKey)
            return (m_service.api().*m_updateCall)(key->id, *m_strategyKey, sent);
        JsonBody body;
        body.insert(QStringLiteral("config"), sent);
        return (m_service.api().*m_createCall)(key->id, body);
    }();
    const ActionReply reply =
        co_await fetchReply(std::move(request), mode.failText, actionOutcomeOf);
    // The form may have been destroyed or completed during the await. The pointer is tested first,
    // since completion() is itself a member of the form.
    if (!self || completion().isDone())
        co_return;
    if (reply.ok()) {
        // m_busy stays set on success, so the finished form cannot send again.
        finish(mode.doneText);
        co_return;
    }
    showErrorNotice(this, *reply.error);
    m_busy = false;
    redraw();
}
