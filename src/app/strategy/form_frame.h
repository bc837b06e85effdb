// The frame of a strategy's create and edit screen, written once for every kind of strategy: a
// table of fields (label, object name, config member, kind, scale, create-mode text per
// exchange, required flag per exchange) drives the inputs, the edit pre-fill, the check before
// sending and the values read back. The frame sends the config, shows the busy button and
// closes with the done text; a subclass lays the fields out and turns the values into its
// config.
#pragma once

#include "core/utils/json_body.h"
#include "app/strategy/exchange_profile.h"
#include "app/widgets/screen.h"

#include <QHash>
#include <QJsonObject>
#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// One value per exchange.
template <typename T> struct PerExchange
{
    T binance{};
    T okx{};

    [[nodiscard]] static PerExchange both(T value) { return PerExchange{value, value}; }
    [[nodiscard]] const T &operator[](Exchange exchange) const
    {
        return exchange == Exchange::okx ? okx : binance;
    }
};

struct FormField
{
    enum class Kind {
        text,    // sent as a text, see TextForm
        decimal, // sent as a number: the typed text read as a decimal ÷ scale, 0 when unreadable
        whole,   // sent as a whole number; left out when the text is not one
    };
    enum class TextForm { asTyped, trimmed, trimmedUpper };

    QString label;
    QString name; // the input's object name
    QString key;  // the config member it fills
    Kind kind = Kind::decimal;
    PerExchange<QString> initial; // the text of a new form
    PerExchange<QString> hint;
    double scale = 1;  // the field shows the stored value × scale: 100 for a per cent
    int decimals = -1; // edit pre-fill with exactly this many decimals; -1: shortest exact, plain
    bool blankAtZero = true; // edit pre-fill of a value not above 0 leaves the field empty
    // An empty field refuses the submit. A text field counts as empty when it holds only blanks;
    // a number field only when nothing was typed (blanks are read as 0), unless blanksAreEmpty.
    PerExchange<bool> required;
    bool blanksAreEmpty = false;
    PerExchange<TextForm> textForm;
};

class FormFrame : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormFrame)

public:
    ~FormFrame() override;

    [[nodiscard]] bool isEdit() const { return m_strategyKey.has_value(); }
    [[nodiscard]] bool isBusy() const { return m_busy; }

protected:
    // The texts of one mode: header title, button, busy button, handed back, failure fallback.
    struct ModeTexts
    {
        QString title;
        QString button;
        QString busyButton;
        QString doneText;
        QString failText;
    };
    using CreateCall = QCoro::Task<QJsonObject> (BotApi::*)(QString, JsonBody) const;
    using UpdateCall = QCoro::Task<QJsonObject> (BotApi::*)(QString, QString, JsonBody) const;

    struct Setup
    {
        Exchange exchange;
        std::optional<QString> strategyKey; // the strategy edited; none creates one
        QList<FormField> fields;
        PerExchange<QString> missingText; // the notice when a required field is empty
        ModeTexts create;
        ModeTexts edit;
        CreateCall createCall;
        UpdateCall updateCall;
    };

    FormFrame(Setup setup, QWidget *parent);

    // The content column: the subclass adds the field boxes and its own widgets, then calls
    // addSubmitButton() last.
    [[nodiscard]] QVBoxLayout *column() const { return m_column; }
    // The label above the input of the field `name`.
    [[nodiscard]] QWidget *fieldBox(const QString &name);
    // The fields `names` two by two, each half the width.
    [[nodiscard]] QGridLayout *fieldPairs(const QStringList &names);
    void addSubmitButton();
    [[nodiscard]] QLineEdit *input(const QString &name) const { return m_inputs.value(name); }

    // Edit mode: each field shows its member of `stored` (a config as JSON), formatted by its row.
    void prefill(const QJsonObject &stored);
    // The typed values under their config members, read as the table says.
    [[nodiscard]] QJsonObject values() const;
    // The config to send, from values().
    [[nodiscard]] virtual JsonBody config() const = 0;
    // The key the request is made for: by default the active key of the form's exchange.
    [[nodiscard]] virtual std::optional<ApiKey> actingKey() const;

    [[nodiscard]] const ExchangeProfile &profile() const { return m_profile; }

private:
    [[nodiscard]] const ModeTexts &texts() const { return isEdit() ? m_edit : m_create; }
    [[nodiscard]] bool requiredMissing() const;
    QCoro::Task<> submit();
    void redraw();

    const ExchangeProfile &m_profile;
    const std::optional<QString> m_strategyKey;
    const QList<FormField> m_fields;
    const PerExchange<QString> m_missingText;
    const ModeTexts m_create;
    const ModeTexts m_edit;
    const CreateCall m_createCall;
    const UpdateCall m_updateCall;
    BotService m_service;
    bool m_busy = false;
    QHash<QString, QLineEdit *> m_inputs;
    QVBoxLayout *m_column;
    QPushButton *m_submit = nullptr;
};
