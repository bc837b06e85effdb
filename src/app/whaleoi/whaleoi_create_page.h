// The global Whale OI settings of the active Binance key: how many top gainers the tracker
// follows, the amount and trailing stop of one-click opens, and the LiqFade parameters. Loads the
// settings when opened; a successful save closes the screen with a confirmation text. Until a
// load has succeeded the form stays hidden and saving is refused: these settings open and close
// real positions, and the texts a screen starts with are not the user's.
#pragma once

#include "core/models/api_key.h"
#include "core/models/whaleoi_settings.h"
#include "core/services/bn_api.h"
#include "app/widgets/screen.h"

#include <QCoro/QCoroTask>

#include <array>

class NoteBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class Spinner;
class ToggleSwitch;

class WhaleOICreatePage final : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhaleOICreatePage)

public:
    explicit WhaleOICreatePage(ApiKey key, QWidget *parent = nullptr,
                               ApiClient &client = ApiClient::shared());

    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] bool isSaving() const { return m_saving; }
    // Whether a load has succeeded, so the fields hold the user's settings.
    [[nodiscard]] bool isLoaded() const { return m_loaded; }
    [[nodiscard]] bool liqFadeEnabled() const { return m_liqFadeEnabled; }
    // The fields' texts as they stand.
    [[nodiscard]] WhaleOISettings settings() const;

    // The object name of a field's input.
    [[nodiscard]] static QString fieldName(WhaleOISetting setting);

private:
    QCoro::Task<> loadSettings();
    void reload();
    QCoro::Task<> submit();
    void redraw();
    void apply(const WhaleOISettings &settings);
    [[nodiscard]] QWidget *buildInputRow(const QString &label, WhaleOISetting setting,
                                         const QString &suffix = {}, int width = 0);
    [[nodiscard]] QWidget *buildForm();
    // "获取配置失败" with a button that loads again.
    [[nodiscard]] QWidget *buildFailedState();

    const ApiKey m_key;
    BnApi m_api;
    bool m_loading = true;
    bool m_saving = false;
    bool m_loaded = false;
    bool m_liqFadeEnabled = false;

    std::array<QLineEdit *, kWhaleOISettingCount> m_fields{};
    QStackedWidget *m_body = nullptr;
    QWidget *m_spinnerState = nullptr;
    QWidget *m_formState = nullptr;
    QWidget *m_failedState = nullptr;
    NoteBox *m_info = nullptr;
    NoteBox *m_warning = nullptr;
    ToggleSwitch *m_switch = nullptr;
    QWidget *m_fadeSection = nullptr;
    QPushButton *m_save = nullptr;
    Spinner *m_saveSpinner = nullptr;
};
