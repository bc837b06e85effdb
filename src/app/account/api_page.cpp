#include "app/account/api_page.h"

#include "core/providers/key_provider.h"
#include "core/utils/api_feedback.h"
#include "core/utils/json_text.h"
#include "app/theme/app_theme.h"
#include "app/theme/icons.h"
#include "app/theme/style_sheets.h"
#include "app/utils/app_scope.h"
#include "app/utils/notices.h"
#include "app/widgets/chip.h"
#include "app/widgets/confirm_dialog.h"
#include "app/widgets/drop_down.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/icon_button.h"
#include "app/widgets/keyboard_focus.h"
#include "app/widgets/navigator.h"
#include "app/widgets/text_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// One key of a section: name and masked key, the selection mark, and the delete button.
class KeyRow final : public QWidget
{
public:
    // Builds an empty row; setKey fills it in and must be called before it is shown. The row knows
    // nothing of the page and reports selection and deletion through the two callbacks.
    KeyRow(std::function<void()> onSelect, std::function<void()> onDelete)
        : m_onSelect(std::move(onSelect))
        , m_check(new TextLabel)
        , m_name(new ElidedLabel)
        , m_masked(new ElidedLabel)
        , m_delete(new IconButton(IconGlyph::Trash, AppTheme::dark().colors.loss, 14))
    {
        const AppTheme &theme = AppTheme::dark();
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus); // a tap runs it without taking the focus from a field
        KeyboardFocus::setRingShape(this, QMargins(), 10);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 10, 8, 10);
        row->setSpacing(8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto *nameLine = new QHBoxLayout;
        nameLine->setSpacing(6);
        m_check->setObjectName(QStringLiteral("selectedMark"));
        m_check->setPixmap(iconPixmap(IconGlyph::CheckCircle, theme.colors.profit, 14));
        m_check->setFixedSize(14, 14);
        nameLine->addWidget(m_check);
        m_name->setObjectName(QStringLiteral("keyName"));
        m_name->setFont(theme.font(TextRole::body, QFont::DemiBold));
        // The stretch gives the name all the width left on its line, including the mark's share
        // while the mark is hidden.
        nameLine->addWidget(m_name, 1);
        texts->addLayout(nameLine);
        m_masked->setObjectName(QStringLiteral("keyMasked"));
        m_masked->setFont(theme.figureFont(TextRole::small));
        m_masked->setColor(theme.colors.dimText);
        texts->addWidget(m_masked);
        row->addLayout(texts, 1);
        m_delete->setObjectName(QStringLiteral("deleteKeyButton"));
        m_delete->setToolTip(QStringLiteral("Delete"));
        row->addWidget(m_delete, 0, Qt::AlignVCenter);
        // The button handles its own mouse clicks, so pressing it does not reach the row's
        // mouseReleaseEvent and select the key that is being deleted.
        connect(m_delete, &QToolButton::clicked, this, std::move(onDelete));
    }

    // Runs again on each redraw, so it sets everything that can differ between two loads, not just
    // the selection.
    void setKey(const ApiKey &key, bool selected)
    {
        setObjectName(QStringLiteral("keyRow_") + key.id);
        m_name->setText(key.name);
        m_masked->setText(key.apiKeyMasked);
        m_check->setVisible(selected);
        m_selected = selected;
        setProperty("selected", selected);
        // The frame and fill are painted by hand from m_selected, so Qt has to be told that they
        // are out of date.
        update();
    }

    [[nodiscard]] bool isSelectedRow() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = AppTheme::dark();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen one pixel wide is centred on the path, so the box moves in by half a pixel. In a
        // row 100 wide it runs from 0.5 to 99.5, and the stroke covers whole pixels at both edges
        // instead of being cut off.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, 10, 10);
        painter.fillPath(path, m_selected ? withAlpha(theme.colors.accent, 0.10) : theme.card.fill);
        painter.setPen(QPen(m_selected ? theme.colors.accent : theme.card.border, 1));
        painter.drawPath(path);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The row receives the release even when the pointer has left it, so dragging away before
        // letting go cancels the selection.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onSelect();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (KeyboardFocus::isActivationKey(event)) {
            m_onSelect();
            return;
        }
        // Keys that do not activate the row go to the base class, which lets them travel on to the
        // parent.
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_onSelect;
    QLabel *m_check;
    ElidedLabel *m_name;
    ElidedLabel *m_masked;
    IconButton *m_delete;
    // Written by setKey and read by paintEvent; the row never changes it on its own when clicked.
    bool m_selected = false;
};

namespace {

constexpr int kSaveButtonHeight = 44; // lower than the primary button: the form is in a card

// The label is returned without a parent; the layout it is added to hands it over to its widget,
// which then deletes it.
QLabel *mutedLabel(const QString &text, TextRole role, const QColor &colour)
{
    auto *label = new TextLabel(text);
    label->setFont(AppTheme::dark().font(role));
    label->setStyleSheet(textColourSheet(colour));
    return label;
}

} // namespace

// Assembles the page from top to bottom. Both sections have to be set up before the first redraw,
// as fillSection uses their layouts and labels without checking them.
ApiPage::ApiPage(QWidget *parent)
    : QWidget(parent)
    , m_keyProvider(keyProvider(parent))
{
    const AppTheme &theme = AppTheme::dark();
    setObjectName(QStringLiteral("apiPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new HeaderBar;
    header->showBackButton();
    header->setTitle(QStringLiteral("API Keys"));
    m_toggleForm = header->addAction(IconGlyph::Plus, QStringLiteral("toggleFormButton"));
    column->addWidget(header);
    // A tab has no screen beneath it; the navigator turns this into a return to the first tab.
    connect(header, &HeaderBar::backRequested, this, [this]() {
        // The lookup happens on the click, not during construction, and does nothing when no
        // navigator is found.
        if (Navigator *navigator = Navigator::of(this))
            navigator->back();
    });
    connect(m_toggleForm, &QToolButton::clicked, this, [this]() { setFormShown(!m_formShown); });

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("apiKeysList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(scrollAreaSheet(theme.colors));
    column->addWidget(scroll, 1);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("apiKeysContent"));
    scroll->setWidget(content);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(16, 16, 16, 24);
    list->setSpacing(10);

    m_form = buildForm();
    m_form->hide();
    list->addWidget(m_form);

    // Fills one Section: the heading with its count, a layout for the rows and the text for an
    // empty list. It captures the constructor's locals by reference, so it must not outlive the
    // constructor.
    auto addSection = [&](Section &section, const QString &label, const QColor &colour,
                          const QString &name, const QString &emptyText) {
        list->addSpacing(6);
        // sectionHead writes the count label through the pointer, which is why the next line can
        // already name it.
        list->addWidget(sectionHead(label, colour, &section.count));
        section.count->setObjectName(name + QStringLiteral("Count"));
        section.rows = new QVBoxLayout;
        section.rows->setSpacing(8);
        list->addLayout(section.rows);
        section.empty = mutedLabel(emptyText, TextRole::label, theme.colors.dimText);
        section.empty->setObjectName(name + QStringLiteral("Empty"));
        section.empty->setAlignment(Qt::AlignCenter);
        section.empty->setContentsMargins(0, 14, 0, 14);
        list->addWidget(section.empty);
    };
    addSection(m_okx, QStringLiteral("OKX"), theme.colors.accent, QStringLiteral("okx"),
               QStringLiteral("No OKX keys yet"));
    addSection(m_binance, QStringLiteral("Binance"), theme.colors.binanceYellow,
               QStringLiteral("binance"), QStringLiteral("No Binance keys yet"));

    auto *footnote = new QWidget;
    footnote->setObjectName(QStringLiteral("footnote"));
    auto *footLine = new QHBoxLayout(footnote);
    footLine->setContentsMargins(0, 16, 0, 0);
    footLine->setSpacing(6);
    auto *shield = new TextLabel;
    shield->setPixmap(iconPixmap(IconGlyph::Shield, theme.colors.profit, 14));
    footLine->addStretch(1);
    footLine->addWidget(shield);
    footLine->addWidget(mutedLabel(QStringLiteral("Keys are stored with AES-256 encryption"),
                                   TextRole::small, theme.colors.dimText));
    footLine->addStretch(1);
    list->addWidget(footnote);
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    list->addStretch(1);

    // The automatic selection after sign-in may arrive after the list: show its marks at once.
    connect(&m_keyProvider, &KeyProvider::changed, this, &ApiPage::redraw);
    // Draws the sections while m_keys is still empty, so the counts and the empty texts are right
    // while the request is under way.
    redraw();
    // The task is not awaited: it starts at once and carries on by itself after the constructor
    // returns.
    loadKeys();
}

// Only 1 takes the singular: 0 gives "0 items", 1 gives "1 item".
QString ApiPage::countText(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" item") +
           (count == 1 ? QString() : QStringLiteral("s"));
}

// addKey uses this when the name field is empty. A key starting abcdefghij is named abcdefgh...,
// while one of eight characters or fewer is used whole.
QString ApiPage::defaultKeyName(const QString &apiKey)
{
    return apiKey.size() > 8 ? apiKey.left(8) + QStringLiteral("...") : apiKey;
}

// Returns the heading and hands back its count label through the last parameter, because
// fillSection has to change that text later.
QWidget *ApiPage::sectionHead(const QString &label, const QColor &colour, QLabel **count)
{
    const AppTheme &theme = AppTheme::dark();
    auto *head = new QWidget;
    auto *line = new QHBoxLayout(head);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new Chip(label, theme.tintChip(colour, 0.12, TextRole::caption)));
    *count = mutedLabel(countText(0), TextRole::small, theme.colors.dimText);
    line->addWidget(*count);
    line->addStretch(1);
    return head;
}

// Label and input share one wrapper, so hiding the returned widget hides both; setFormExchange
// does this with the passphrase.
QWidget *ApiPage::formField(const QString &label, QWidget *input)
{
    const AppTheme &theme = AppTheme::dark();
    auto *field = new QWidget;
    auto *column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(mutedLabel(label, theme.textField.labelRole, theme.textField.label));
    column->addWidget(input);
    return field;
}

// Creates the inputs, stores them in members for addKey to read, and returns the card, which the
// caller places in the page.
QWidget *ApiPage::buildForm()
{
    const AppTheme &theme = AppTheme::dark();
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("keyForm"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(cardSheet(QStringLiteral("keyForm"), theme.card) +
                        textFieldSheet(theme.textField) + primaryButtonSheet(theme.primaryButton));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    m_exchange = new DropDown;
    m_exchange->setObjectName(QStringLiteral("exchangeField"));
    // The second argument is the code kept as item data. It must match the exchange text that
    // fillSection and setFormExchange compare with, since it is also what addKey sends.
    m_exchange->addItem(QStringLiteral("OKX"), QStringLiteral("okx"));
    m_exchange->addItem(QStringLiteral("Binance"), QStringLiteral("binance"));
    m_exchange->setFont(theme.font(TextRole::body));
    // The activated signal comes only from a choice by the user, so the setCurrentIndex call in
    // setFormExchange does not lead back here.
    connect(m_exchange, &QComboBox::activated, this,
            [this](int index) { setFormExchange(m_exchange->itemData(index).toString()); });
    column->addWidget(formField(QStringLiteral("Exchange"), m_exchange));

    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholderText(QStringLiteral("Example: Main account"));
    column->addWidget(formField(QStringLiteral("Name"), m_name));

    m_apiKey = new QLineEdit;
    m_apiKey->setObjectName(QStringLiteral("apiKeyField"));
    column->addWidget(formField(QStringLiteral("API Key"), m_apiKey));

    m_secretKey = new QLineEdit;
    m_secretKey->setObjectName(QStringLiteral("secretKeyField"));
    m_secretKey->setEchoMode(QLineEdit::Password);
    column->addWidget(formField(QStringLiteral("Secret Key"), m_secretKey));

    m_passphrase = new QLineEdit;
    m_passphrase->setObjectName(QStringLiteral("passphraseField"));
    m_passphrase->setEchoMode(QLineEdit::Password);
    m_passphraseField = formField(QStringLiteral("Passphrase"), m_passphrase);
    column->addWidget(m_passphraseField);

    for (QLineEdit *field : {m_name, m_apiKey, m_secretKey, m_passphrase}) {
        field->setFont(theme.font(TextRole::body));
        // Enter in any field saves, as the button under the form does.
        connect(field, &QLineEdit::returnPressed, this, [this]() { addKey(); });
    }

    auto *save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("saveKeyButton"));
    save->setCursor(Qt::PointingHandCursor);
    save->setStyleSheet(buttonHeightSheet(kSaveButtonHeight));
    column->addSpacing(4);
    column->addWidget(save);
    connect(save, &QPushButton::clicked, this, [this]() { addKey(); });
    return card;
}

// Keeps the flag, the card and the button's glyph in step. Folding the form away leaves the typed
// text in its fields. The focus is requested last, once the name field can be seen.
void ApiPage::setFormShown(bool shown)
{
    m_formShown = shown;
    m_form->setVisible(shown);
    m_toggleForm->setGlyph(shown ? IconGlyph::Close : IconGlyph::Plus);
    if (shown)
        m_name->setFocus(Qt::OtherFocusReason);
}

void ApiPage::setFormExchange(const QString &exchange)
{
    m_formExchange = exchange;
    m_exchange->setCurrentIndex(m_exchange->findData(exchange));
    // The passphrase keeps what was typed while it is hidden.
    m_passphraseField->setVisible(exchange == QLatin1String("okx"));
}

// Compares ids only, so a key whose name has changed is still recognised. With no active key for
// the exchange, nothing is selected.
bool ApiPage::isSelected(const ApiKey &key) const
{
    const std::optional<ApiKey> &active =
        key.isOkx() ? m_keyProvider.okxKey() : m_keyProvider.bnKey();
    return active && active->id == key.id;
}

// Each exchange has its own selection: choosing a Binance key leaves the chosen OKX key as it was.
void ApiPage::selectKey(const ApiKey &key)
{
    if (key.isOkx())
        m_keyProvider.setOkxKey(key);
    else
        m_keyProvider.setBnKey(key);
    redraw();
}

void ApiPage::redraw()
{
    fillSection(m_okx, QStringLiteral("okx"));
    fillSection(m_binance, QStringLiteral("binance"));
}

// Picks the keys of one exchange, finds or creates their rows, drops rows no longer wanted and
// puts the rest in list order. If the layout holds A, B, C and the keys are now A and C, B is
// removed and C moves up to index 1.
void ApiPage::fillSection(const Section &section, const QString &exchange)
{
    QList<ApiKey> shown;
    for (const ApiKey &key : m_keys) {
        if (key.exchange == exchange)
            shown << key;
    }
    // Rows are kept per key id and updated in place, so a reload does not rebuild the list.
    QList<KeyRow *> wanted;
    for (const ApiKey &key : shown) {
        // The exchange is part of the map key, so equal ids on two exchanges get separate rows.
        // Looking up a new id inserts a null pointer, and the reference lets the code below fill
        // that entry in place.
        QPointer<KeyRow> &row = m_rows[exchange + QLatin1Char('/') + key.id];
        if (!row) {
            const QString id = key.id;
            row = new KeyRow([this, key]() { selectKey(key); }, [this, id]() { deleteKey(id); });
        }
        row->setKey(key, isSelected(key));
        wanted << row;
    }
    // Runs backwards because removing a row shifts the indexes of those after it.
    for (int i = section.rows->count() - 1; i >= 0; --i) {
        QWidget *widget = section.rows->itemAt(i)->widget();
        // The cast relies on this layout holding nothing but KeyRow widgets; anything else added
        // to section.rows would break it.
        auto *row = static_cast<KeyRow *>(widget);
        if (!wanted.contains(row)) {
            section.rows->removeWidget(widget);
            // The entry is dropped at once, so a key that returns before the old widget is
            // destroyed gets a fresh row.
            m_rows.remove(m_rows.key(row));
            // Deletion waits for the event loop, so a row is not destroyed while one of its own
            // handlers is still running.
            widget->deleteLater();
        }
    }
    // Taking each row out and inserting it at its index gives the layout the order of the list,
    // also when existing rows have changed places.
    for (int i = 0; i < wanted.size(); ++i) {
        section.rows->removeWidget(wanted.at(i));
        section.rows->insertWidget(i, wanted.at(i));
        wanted.at(i)->setVisible(true);
    }
    section.count->setText(countText(shown.size()));
    section.empty->setVisible(shown.isEmpty());
}

QCoro::Task<> ApiPage::loadKeys()
{
    QPointer self(this);
    // The loads of the start, of a saved key and of a deleted one can overlap: the newest wins,
    // so an older list that arrives last never hides a key just saved.
    const quint64 ticket = ++m_loadGeneration;
    QJsonValue list;
    try {
        list = co_await m_api.listKeys();
    } catch (...) {
        const QString message =
            exceptionMessage(std::current_exception(), QStringLiteral("Failed to load API keys"));
        if (self && ticket == m_loadGeneration)
            showErrorNotice(this, message);
        co_return;
    }
    if (!self || ticket != m_loadGeneration)
        co_return;
    if (!list.isArray()) {
        showErrorNotice(this, QStringLiteral("Failed to load API keys"));
        co_return;
    }
    m_keys = ApiKey::listFromJson(list.toArray());
    redraw();
}

// Checks the input, sends the key and, once it is stored, empties and folds the form. Nothing is
// sent until the required fields are filled, and a failed save leaves them as typed so the user
// can try again.
QCoro::Task<> ApiPage::addKey()
{
    QPointer self(this);
    const QString apiKey = m_apiKey->text();
    const QString secretKey = m_secretKey->text();
    if (apiKey.isEmpty() || secretKey.isEmpty()) {
        showErrorNotice(this, QStringLiteral("Please enter API Key and Secret Key"));
        co_return;
    }
    const bool okx = m_formExchange == QLatin1String("okx");
    if (okx && m_passphrase->text().isEmpty()) {
        showErrorNotice(this, QStringLiteral("OKX passphrase is required"));
        co_return;
    }
    // Enter and the button both lead here, so a second press while a request is running is dropped
    // instead of saving the key twice.
    if (m_adding)
        co_return;
    const QString name = m_name->text().isEmpty() ? defaultKeyName(apiKey) : m_name->text();
    m_adding = true;
    // For an exchange other than OKX the passphrase goes out empty, even if the hidden field still
    // holds text. All five arguments are strings, so the compiler would not notice two that are
    // swapped.
    const QJsonObject reply = co_await m_api.addKey(
        apiKey, m_formExchange, name, okx ? m_passphrase->text() : QString(), secretKey);
    if (!self)
        co_return;
    // Cleared before the reply is judged, so a refused key can be sent again, and only after the
    // check above, since it writes to the page.
    m_adding = false;
    // A reply counts as a success only when it carries a value for id; otherwise its error message
    // is shown.
    if (!hasValue(reply, QLatin1StringView("id"))) {
        showErrorNotice(this, apiErrorMessage(reply, QStringLiteral("Failed to save API key")));
        co_return;
    }
    // setText rather than clear: it also drops the undo history that still holds the secret.
    for (QLineEdit *field : {m_name, m_apiKey, m_secretKey, m_passphrase})
        field->setText(QString());
    setFormShown(false);
    showSuccessNotice(this, QStringLiteral("API key saved"));
    co_await loadKeys();
}

// The id is taken by value, so the coroutine keeps its own copy through both waits, even if the
// row that asked for the deletion is gone by then.
QCoro::Task<> ApiPage::deleteKey(QString id)
{
    QPointer self(this);
    const bool yes = co_await confirmAction(
        this, ConfirmRequest{QStringLiteral("Delete API key"),
                             QStringLiteral("Delete this API key from the app?"),
                             QStringLiteral("Cancel"), QStringLiteral("Delete"), true});
    // The page may be closed while the dialog is open, so an answer of yes alone is not enough to
    // go on.
    if (!yes || !self)
        co_return;
    const QJsonObject reply = co_await m_api.deleteKey(id);
    if (!self)
        co_return;
    if (!isApiSuccess(reply)) {
        showErrorNotice(this, apiErrorMessage(reply, QStringLiteral("Failed to delete API key")));
        co_return;
    }
    // Clears the selection if it was the deleted key, as the provider would otherwise keep
    // offering it. Both exchanges are tried because only the id is known here. This comes before
    // the reload, whose redraw reads the selection.
    if (m_keyProvider.okxKey() && m_keyProvider.okxKey()->id == id)
        m_keyProvider.setOkxKey(std::nullopt);
    if (m_keyProvider.bnKey() && m_keyProvider.bnKey()->id == id)
        m_keyProvider.setBnKey(std::nullopt);
    showSuccessNotice(this, QStringLiteral("API key deleted"));
    co_await loadKeys();
}
