// The API keys tab: the user's exchange keys grouped by exchange, the choice of the active key of
// each exchange, the form that adds a key, and deletion after a confirmation.
#pragma once

#include "core/models/api_key.h"
#include "core/services/cf_api.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class Chip;
class IconButton;
class KeyProvider;
class KeyRow;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

class ApiPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApiPage)

public:
    explicit ApiPage(QWidget *parent = nullptr);

    [[nodiscard]] const QList<ApiKey> &keys() const { return m_keys; }
    [[nodiscard]] bool isFormShown() const { return m_formShown; }

    // The head text of a section of `count` keys: "1 item", "0 items", "2 items".
    [[nodiscard]] static QString countText(qsizetype count);
    // The name stored for a key saved without one: the API key, cut after 8 characters.
    [[nodiscard]] static QString defaultKeyName(const QString &apiKey);

private:
    struct Section
    {
        QLabel *count;
        QVBoxLayout *rows;
        QLabel *empty;
    };

    QCoro::Task<> loadKeys();
    QCoro::Task<> addKey();
    QCoro::Task<> deleteKey(QString id);
    void selectKey(const ApiKey &key);
    [[nodiscard]] bool isSelected(const ApiKey &key) const;
    void setFormShown(bool shown);
    void setFormExchange(const QString &exchange);
    void redraw();
    void fillSection(const Section &section, const QString &exchange);
    QWidget *buildForm();
    QWidget *sectionHead(const QString &label, const QColor &colour, QLabel **count);
    QWidget *formField(const QString &label, QWidget *input);

    CfApi m_api;
    KeyProvider &m_keyProvider;
    QList<ApiKey> m_keys;
    bool m_formShown = false;
    quint64 m_loadGeneration = 0; // the newest load of the key list; older replies are dropped
    bool m_adding = false;        // a key is being sent: a held Enter must not send it again
    QString m_formExchange = QStringLiteral("okx");

    IconButton *m_toggleForm;
    QWidget *m_form;
    QComboBox *m_exchange;
    QLineEdit *m_name;
    QLineEdit *m_apiKey;
    QLineEdit *m_secretKey;
    QLineEdit *m_passphrase;
    QWidget *m_passphraseField;
    Section m_okx;
    Section m_binance;
    QHash<QString, QPointer<KeyRow>> m_rows;
};
