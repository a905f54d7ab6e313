#pragma once
// The side panels of the editing tools that have a mode in the library's view: crop, text and
// effects. A panel enters its mode on Begin and leaves it on End; when the mode ends from inside
// (applied, cancelled, or committed in the view) it emits finished().

#include "VexaEffect.h"
#include "VexaImageProcessing.h"

#include <QWidget>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;
class TEditContext;

class TToolPanel : public QWidget {
    Q_OBJECT
public:
    explicit TToolPanel(TEditContext &context, QWidget *parent = nullptr);
    virtual void Begin() = 0;
    // Leaves the mode without applying a pending change.
    virtual void End() = 0;
    bool Active() const { return m_active; }

signals:
    void finished();

protected:
    EditHandle *Handle() const;
    // Marks the mode left and tells the window.
    void Finish();
    QLabel *AddHint(const QString &text);

    TEditContext &m_context;
    bool m_active = false;
};

class TCropPanel final : public TToolPanel {
    Q_OBJECT
public:
    explicit TCropPanel(TEditContext &context, QWidget *parent = nullptr);
    void Begin() override;
    void End() override;
    void Apply();

private:
    void SelectionChanged(qint64 value);

    QLabel *m_selection;
    QPushButton *m_apply;
};

class TTextPanel final : public TToolPanel {
    Q_OBJECT
public:
    explicit TTextPanel(TEditContext &context, QWidget *parent = nullptr);
    void Begin() override;
    void End() override;
    // Arms the placing of a new text: the next click on the photo opens the entry.
    void AddText();

    QSlider *Opacity() const { return m_opacity; }

private:
    FontInfo CurrentFont() const;
    // Applies the panel's style to the selected texts; `alphaOnly` when just the opacity moved.
    void StyleChanged(bool alphaOnly);
    void ShowSelection(std::optional<FontInfo> font);
    void ChooseColour();
    void ShowColour();

    QComboBox *m_family;
    QSpinBox *m_size;
    QToolButton *m_colour;
    QToolButton *m_bold, *m_italic, *m_underline;
    QSlider *m_opacity;
    QLabel *m_opacityValue;
    QPushButton *m_delete;
    QColor m_colourValue = Qt::white;
};

class TEffectPanel final : public TToolPanel {
    Q_OBJECT
public:
    explicit TEffectPanel(TEditContext &context, QWidget *parent = nullptr);
    void Begin() override;
    void End() override;
    void Apply();

    // The parameter sliders of the picked effect (hidden beyond its count).
    QSlider *Parameter(int index) const { return m_sliders[index]; }

private:
    void Picked(qint64 value);
    void Preview();

    QLabel *m_name;
    QLabel *m_labels[3];
    QSlider *m_sliders[3];
    QLabel *m_values[3];
    QPushButton *m_apply;
    int m_effectId = -1;
    int m_parameterCount = 0;
};

// The effect record (id and three values) that notification 120 points at; nothing for the
// values that carry no record.
std::optional<EffectParams> PickedEffect(qint64 value);
