/*
 * Builds the side panels for crop, text and effects and ties them to the library's edit modes
 * through the context's handle. Each panel's Begin sets m_active and enters its mode, and End
 * leaves the mode without applying. Apply, or a commit reported by the view, goes through Finish,
 * which emits finished() only while the panel is still active. The context's signals carry the
 * view's state back to the panels: crop sizes, the selected text's font and picked effects. Two
 * sentinel values on those signals mark a commit or, for crop, a clear. Widget changes flow the
 * other way, as calls that restyle text or re-run an effect preview.
 */
#include "ToolPanels.h"

#include "EditContext.h"
#include "EffectCatalogue.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

namespace {

// Sentinels at the two ends of the qint64 range, compared against the values the context's signals
// carry. Committed means the view applied the mode itself; Cleared means the crop was cancelled
// there.
constexpr qint64 Committed = std::numeric_limits<qint64>::min();
constexpr qint64 Cleared = std::numeric_limits<qint64>::max();
constexpr int AlphaOnly = 8; // VexaSetFont: only the alpha changed
constexpr int WholeStyle = 1;

// Panel heading: the label's own font, made bold and 1.2 times larger, so 10 pt becomes 12 pt.
QLabel *title(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    return label;
}

QToolButton *styleButton(const QString &text, const QString &tip, QFont::Weight weight, bool italic,
                         bool underline, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setCheckable(true);
    button->setFixedSize(32, 28);
    QFont font = button->font();
    font.setWeight(weight);
    font.setItalic(italic);
    font.setUnderline(underline);
    button->setFont(font);
    return button;
}

} // namespace

// ---- base -------------------------------------------------------------------------------------

TToolPanel::TToolPanel(TEditContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    // The column is made here so every subclass can add to layout(); the static_cast<QVBoxLayout
    // *> calls in the subclasses depend on it being this type.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
}

EditHandle *TToolPanel::Handle() const
{
    return m_context.Handle();
}

void TToolPanel::Finish()
{
    // The guard makes finished() fire at most once per Begin, since only the Begin overrides set
    // m_active and this clears it before emitting.
    if (!m_active)
        return;
    m_active = false;
    emit finished();
}

QLabel *TToolPanel::AddHint(const QString &text)
{
    auto *hint = new QLabel(text, this);
    hint->setWordWrap(true);
    // The placeholder role draws the hint in the palette's muted text colour; the label is
    // returned so a caller can keep or change it.
    hint->setForegroundRole(QPalette::PlaceholderText);
    layout()->addWidget(hint);
    return hint;
}

// ---- crop -------------------------------------------------------------------------------------

TCropPanel::TCropPanel(TEditContext &context, QWidget *parent) : TToolPanel(context, parent)
{
    layout()->addWidget(title(tr("Crop"), this));
    AddHint(tr("Drag over the photo to mark the part to keep. Drag the edges to adjust it or the "
               "inside to move it. Enter applies the crop, Esc cancels."));
    m_selection = new QLabel(tr("Nothing marked yet"), this);
    layout()->addWidget(m_selection);
    auto *buttons = new QHBoxLayout;
    m_apply = new QPushButton(tr("Apply"), this);
    m_apply->setObjectName(QStringLiteral("applyCrop"));
    // Apply stays off until SelectionChanged reports a selection with both sides above zero.
    m_apply->setEnabled(false);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(m_apply);
    buttons->addWidget(cancel);
    static_cast<QVBoxLayout *>(layout())->addLayout(buttons);
    static_cast<QVBoxLayout *>(layout())->addStretch();
    connect(m_apply, &QPushButton::clicked, this, &TCropPanel::Apply);
    // Cancel leaves the mode through End, which tells the library not to keep the crop.
    connect(cancel, &QPushButton::clicked, this, [this] {
        End();
        Finish();
    });
    // The view reports each change of the marked area, and also a commit or a clear, through this
    // one signal.
    connect(&m_context, &TEditContext::cropSelectionChanged, this, &TCropPanel::SelectionChanged);
}

void TCropPanel::Begin()
{
    // m_active is set first, because SelectionChanged ignores every value while it is false.
    m_active = true;
    // The label and the button are reset because a previous crop may have left a size and an
    // enabled Apply.
    m_selection->setText(tr("Nothing marked yet"));
    m_apply->setEnabled(false);
    VexaBeginCrop(Handle());
}

void TCropPanel::End()
{
    // The 0 tells VexaEndCrop to discard the marked area, where Apply's 1 keeps it. When the panel
    // is not active, the library is not called.
    if (m_active)
        VexaEndCrop(0, Handle());
    m_active = false;
}

void TCropPanel::Apply()
{
    if (!m_active)
        return;
    VexaEndCrop(1, Handle());
    Finish();
}

void TCropPanel::SelectionChanged(qint64 value)
{
    if (!m_active)
        return;
    if (value == Committed) {
        Finish(); // Enter or a double-click in the view applied it
        return;
    }
    if (value == Cleared) {
        // Esc in the view: the crop is cancelled once the view has finished with the key.
        QTimer::singleShot(0, this, [this] {
            End();
            Finish();
        });
        return;
    }
    // The size is unpacked from the single qint64 by the library's macros. A selection of 0 × 120,
    // for example, shows its size but leaves Apply disabled.
    const int width = VEXA_CROP_WIDTH(value), height = VEXA_CROP_HEIGHT(value);
    m_selection->setText(tr("Keeping %1 × %2 pixels").arg(width).arg(height));
    m_apply->setEnabled(width > 0 && height > 0);
}

// ---- text -------------------------------------------------------------------------------------

TTextPanel::TTextPanel(TEditContext &context, QWidget *parent) : TToolPanel(context, parent)
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->addWidget(title(tr("Text"), this));
    AddHint(tr("Click on the photo where the text should start, type it, and press Enter "
               "(Ctrl+Enter starts a new line). Drag a text to move it; double-click it to change "
               "its words."));
    auto *add = new QPushButton(tr("Add text"), this);
    add->setObjectName(QStringLiteral("addText"));
    column->addWidget(add);

    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    m_family = new QComboBox(this);
    m_family->setObjectName(QStringLiteral("fontFamily"));
    // Only fonts whose name the library returns are listed. The buffer is zeroed, so fromUtf16
    // stops at the first zero unit.
    const int count = VexaGetFontCount();
    for (int i = 0; i < count; ++i) {
        char16_t name[32] = {};
        if (VexaGetFontName(i, name))
            m_family->addItem(QString::fromUtf16(name));
    }
    const int preferred = m_family->findText(QStringLiteral("DejaVu Sans"));
    // If the preferred face is not listed, the first listed font is used.
    m_family->setCurrentIndex(preferred >= 0 ? preferred : 0);
    grid->addWidget(new QLabel(tr("Font"), this), 0, 0);
    grid->addWidget(m_family, 0, 1, 1, 2);

    m_size = new QSpinBox(this);
    m_size->setObjectName(QStringLiteral("fontSize"));
    // Sizes run from 4 to 400 pt; CurrentFont passes the value on as a float.
    m_size->setRange(4, 400);
    m_size->setValue(36);
    m_size->setSuffix(tr(" pt"));
    grid->addWidget(new QLabel(tr("Size"), this), 1, 0);
    grid->addWidget(m_size, 1, 1, 1, 2);

    m_colour = new QToolButton(this);
    m_colour->setObjectName(QStringLiteral("fontColour"));
    m_colour->setToolTip(tr("Colour of the text"));
    m_colour->setFixedSize(48, 24);
    grid->addWidget(new QLabel(tr("Colour"), this), 2, 0);
    grid->addWidget(m_colour, 2, 1, Qt::AlignLeft);

    auto *styles = new QHBoxLayout;
    m_bold = styleButton(tr("B"), tr("Bold"), QFont::Bold, false, false, this);
    m_italic = styleButton(tr("I"), tr("Italic"), QFont::Normal, true, false, this);
    m_underline = styleButton(tr("U"), tr("Underline"), QFont::Normal, false, true, this);
    for (QToolButton *button : {m_bold, m_italic, m_underline})
        styles->addWidget(button);
    styles->addStretch();
    grid->addWidget(new QLabel(tr("Style"), this), 3, 0);
    grid->addLayout(styles, 3, 1, 1, 2);

    m_opacity = new QSlider(Qt::Horizontal, this);
    m_opacity->setObjectName(QStringLiteral("textOpacity"));
    // Opacity is a 0 to 255 alpha byte, and the label beside it shows a percentage: 128 gives
    // qRound(50.2), which is 50 %.
    m_opacity->setRange(0, 255);
    m_opacity->setValue(255);
    m_opacityValue = new QLabel(this);
    m_opacityValue->setMinimumWidth(40);
    grid->addWidget(new QLabel(tr("Opacity"), this), 4, 0);
    grid->addWidget(m_opacity, 4, 1);
    grid->addWidget(m_opacityValue, 4, 2);
    column->addLayout(grid);

    m_delete = new QPushButton(tr("Delete text"), this);
    m_delete->setObjectName(QStringLiteral("deleteText"));
    m_delete->setToolTip(tr("Deletes the selected texts (Delete)"));
    // Enabled only while ShowSelection receives a font, that is, while a text is selected.
    m_delete->setEnabled(false);
    column->addWidget(m_delete);
    column->addStretch();

    auto *done = new QPushButton(tr("Done"), this);
    column->addWidget(done);

    // Paints the white starting swatch and fills the opacity label before any signal is connected.
    ShowColour();
    connect(add, &QPushButton::clicked, this, &TTextPanel::AddText);
    connect(done, &QPushButton::clicked, this, [this] {
        End();
        Finish();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] { VexaDeleteSelText(Handle()); });
    connect(m_colour, &QToolButton::clicked, this, &TTextPanel::ChooseColour);
    // Every style control except opacity sends the whole style. The slider sends just the alpha,
    // which VexaSetFont receives as AlphaOnly.
    connect(m_family, &QComboBox::currentIndexChanged, this, [this] { StyleChanged(false); });
    connect(m_size, &QSpinBox::valueChanged, this, [this] { StyleChanged(false); });
    for (QToolButton *button : {m_bold, m_italic, m_underline})
        connect(button, &QToolButton::toggled, this, [this] { StyleChanged(false); });
    connect(m_opacity, &QSlider::valueChanged, this, [this] { StyleChanged(true); });
    connect(&m_context, &TEditContext::textSelectionChanged, this, &TTextPanel::ShowSelection);
}

FontInfo TTextPanel::CurrentFont() const
{
    FontInfo font{};
    // left(31) caps the copied name at 31 UTF-16 units. FontInfo{} zeroed faceName beforehand, so
    // any units after the name stay zero.
    const QString family = m_family->currentText().left(31);
    std::copy_n(reinterpret_cast<const char16_t *>(family.utf16()), family.size(), font.faceName);
    font.size = float(m_size->value());
    // The colour is sent fully opaque; transparency travels separately, in alpha, from the slider.
    font.color = m_colourValue.rgb() | 0xFF000000u;
    font.alpha = m_opacity->value();
    // Flags combine bitwise: bold plus underline gives VEXA_FONT_BOLD | VEXA_FONT_UNDERLINE.
    font.style = (m_bold->isChecked() ? VEXA_FONT_BOLD : 0) | (m_italic->isChecked() ? VEXA_FONT_ITALIC : 0)
                 | (m_underline->isChecked() ? VEXA_FONT_UNDERLINE : 0);
    return font;
}

void TTextPanel::Begin()
{
    m_active = true;
    // The mode starts with the panel's current style. AddText then arms the first placement, so
    // the user can click on the photo straight away.
    VexaBeginText(CurrentFont(), Handle());
    AddText();
}

void TTextPanel::End()
{
    if (m_active)
        VexaEndText(Handle());
    m_active = false;
    // Nothing can be selected outside the mode, so Delete is switched off.
    m_delete->setEnabled(false);
}

void TTextPanel::AddText()
{
    if (m_active)
        VexaNewText(Handle());
}

void TTextPanel::StyleChanged(bool alphaOnly)
{
    // The percentage is refreshed even when the panel is inactive; the library is only told while
    // the mode is on.
    m_opacityValue->setText(QStringLiteral("%1 %").arg(qRound(m_opacity->value() * 100.0 / 255.0)));
    if (m_active)
        VexaSetFont(CurrentFont(), alphaOnly ? AlphaOnly : WholeStyle, Handle());
}

void TTextPanel::ShowSelection(std::optional<FontInfo> font)
{
    m_delete->setEnabled(font.has_value());
    if (!font)
        return;
    // Without these blockers, setting each control would fire StyleChanged and send a half-updated
    // font back to the selection.
    const QSignalBlocker blockFamily(m_family), blockSize(m_size), blockOpacity(m_opacity),
        blockBold(m_bold), blockItalic(m_italic), blockUnderline(m_underline);
    const int family = m_family->findText(QString::fromUtf16(font->faceName));
    // A face the combo does not list leaves the current family shown.
    if (family >= 0)
        m_family->setCurrentIndex(family);
    // Fractional sizes round to the nearest point, so 12.5 becomes 13.
    m_size->setValue(qRound(font->size));
    // Only the low byte is used, as the slider's 0 to 255 value.
    m_opacity->setValue(font->alpha & 0xFF);
    m_bold->setChecked(font->style & VEXA_FONT_BOLD);
    m_italic->setChecked(font->style & VEXA_FONT_ITALIC);
    m_underline->setChecked(font->style & VEXA_FONT_UNDERLINE);
    // Forced opaque for the swatch; the alpha lives in the opacity slider.
    m_colourValue = QColor::fromRgb(font->color | 0xFF000000u);
    ShowColour();
    // The slider's own signal was blocked, so the percentage is updated here.
    m_opacityValue->setText(QStringLiteral("%1 %").arg(qRound(m_opacity->value() * 100.0 / 255.0)));
}

void TTextPanel::ChooseColour()
{
    const QColor chosen = QColorDialog::getColor(m_colourValue, this, tr("Text colour"));
    // QColorDialog returns an invalid colour when the dialog is cancelled; in that case nothing
    // changes.
    if (!chosen.isValid())
        return;
    m_colourValue = chosen;
    ShowColour();
    // A colour change restyles the whole font, not just its alpha.
    StyleChanged(false);
}

void TTextPanel::ShowColour()
{
    // The button is painted as a swatch of the chosen colour through a style sheet.
    m_colour->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid palette(mid); }")
                                .arg(m_colourValue.name()));
    m_opacityValue->setText(QStringLiteral("%1 %").arg(qRound(m_opacity->value() * 100.0 / 255.0)));
}

// ---- effects ----------------------------------------------------------------------------------

TEffectPanel::TEffectPanel(TEditContext &context, QWidget *parent) : TToolPanel(context, parent)
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->addWidget(title(tr("Effects"), this));
    AddHint(tr("Pick an effect in the browser to see it on your photo. Its settings show here; "
               "Apply adds it to the photo, and a double-click on an effect applies it at once."));
    m_name = new QLabel(this);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    column->addWidget(m_name);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    // Three rows are made once and reused. Picked shows as many rows as the picked effect has
    // parameters and hides the rest.
    for (int i = 0; i < 3; ++i) {
        m_labels[i] = new QLabel(this);
        m_sliders[i] = new QSlider(Qt::Horizontal, this);
        m_sliders[i]->setObjectName(QStringLiteral("effectParameter%1").arg(i + 1));
        // Each slider runs from 0 to 100 and re-runs the preview on every move.
        m_sliders[i]->setRange(0, 100);
        m_values[i] = new QLabel(this);
        m_values[i]->setMinimumWidth(30);
        grid->addWidget(m_labels[i], i, 0);
        grid->addWidget(m_sliders[i], i, 1);
        grid->addWidget(m_values[i], i, 2);
        connect(m_sliders[i], &QSlider::valueChanged, this, &TEffectPanel::Preview);
    }
    column->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    m_apply = new QPushButton(tr("Apply"), this);
    m_apply->setObjectName(QStringLiteral("applyEffect"));
    auto *cancel = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(m_apply);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    column->addStretch();
    connect(m_apply, &QPushButton::clicked, this, &TEffectPanel::Apply);
    connect(cancel, &QPushButton::clicked, this, [this] {
        End();
        Finish();
    });
    connect(&m_context, &TEditContext::effectPicked, this, &TEffectPanel::Picked);
    // Starts in the empty state: "No effect picked", all rows hidden and Apply disabled.
    Picked(0);
}

void TEffectPanel::Begin()
{
    m_active = true;
    VexaBeginEffect(Handle());
}

void TEffectPanel::End()
{
    if (m_active)
        VexaEndEffect(0, Handle());
    m_active = false;
    // Resets the panel to no effect, so a later Begin does not show a stale one.
    Picked(0);
}

void TEffectPanel::Apply()
{
    // Needs both the mode and a known effect. m_effectId is -1 when nothing was picked or when the
    // catalogue did not know the id.
    if (!m_active || m_effectId < 0)
        return;
    // The 1 keeps the previewed effect, where End passes 0.
    VexaEndEffect(1, Handle());
    Finish();
    // Reset after Finish, since m_effectId still names the applied effect.
    Picked(0);
}

void TEffectPanel::Picked(qint64 value)
{
    // Committed means the effect was applied from the view, for example by a double-click. The
    // panel finishes and recurses with 0, which PickedEffect maps to no record.
    if (value == Committed) {
        Finish();
        Picked(0);
        return;
    }
    const std::optional<EffectParams> record = PickedEffect(value);
    // A record whose id FindEffect does not know is treated like no pick.
    const TEffectDescription *effect = record ? FindEffect(record->id) : nullptr;
    m_effectId = effect ? effect->id : -1;
    m_parameterCount = effect ? int(effect->parameters.size()) : 0;
    m_name->setText(effect ? effect->name : tr("No effect picked"));
    m_apply->setEnabled(effect != nullptr);
    // Each value defaults to 0 when there is no record.
    const int values[] = {record ? record->param1 : 0, record ? record->param2 : 0, record ? record->param3 : 0};
    for (int i = 0; i < 3; ++i) {
        const bool shown = i < m_parameterCount;
        m_labels[i]->setVisible(shown);
        m_sliders[i]->setVisible(shown);
        m_values[i]->setVisible(shown);
        if (!shown)
            continue;
        // effect->parameters is read only for shown rows. Rows show only when effect is non-null,
        // because m_parameterCount is 0 otherwise.
        m_labels[i]->setText(effect->parameters[i].name);
        // Blocking stops each setValue from running Preview while the other sliders still hold the
        // previous effect's values.
        const QSignalBlocker block(m_sliders[i]);
        m_sliders[i]->setValue(values[i]);
        m_values[i]->setText(QString::number(values[i]));
    }
}

void TEffectPanel::Preview()
{
    if (!m_active || m_effectId < 0)
        return;
    // Unused slots stay 0: a two-parameter effect with sliders at 40 and 70 sends {40, 70, 0} and
    // a count of 2.
    int32_t values[3] = {};
    for (int i = 0; i < m_parameterCount; ++i) {
        values[i] = m_sliders[i]->value();
        m_values[i]->setText(QString::number(values[i]));
    }
    VexaExcuteEffect(m_effectId, values, m_parameterCount, Handle());
}

std::optional<EffectParams> PickedEffect(qint64 value)
{
    // 0 and Committed carry no record, so the library is not asked for one.
    if (value == 0 || value == Committed)
        return std::nullopt;
    const VexaEffectRecord *record = VexaPickedEffect(value);
    if (!record)
        return std::nullopt;
    // The three values are copied out of the library's record, so the caller keeps no pointer to
    // it.
    return EffectParams{record->id, record->values[0], record->values[1], record->values[2]};
}
