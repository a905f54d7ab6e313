#include "DarkLook.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

const QColor FormBackground(48, 48, 48);
const QColor FormText(230, 230, 230);
const QColor FieldBackground(222, 222, 222);
const QColor Accent(224, 122, 46);

double relativeLuminance(const QColor &colour)
{
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette DarkFormPalette()
{
    QPalette colours;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        colours.setColor(group, QPalette::Window, FormBackground);
        colours.setColor(group, QPalette::WindowText, disabled ? QColor(165, 165, 165) : FormText);
        colours.setColor(group, QPalette::Base, disabled ? QColor(190, 190, 190) : FieldBackground);
        colours.setColor(group, QPalette::AlternateBase, QColor(208, 208, 208));
        colours.setColor(group, QPalette::Text, disabled ? QColor(70, 70, 70) : Qt::black);
        colours.setColor(group, QPalette::Button, QColor(72, 72, 72));
        colours.setColor(group, QPalette::ButtonText, disabled ? QColor(165, 165, 165) : FormText);
        colours.setColor(group, QPalette::Highlight, Accent);
        colours.setColor(group, QPalette::HighlightedText, Qt::black);
        colours.setColor(group, QPalette::ToolTipBase, QColor(255, 250, 230));
        colours.setColor(group, QPalette::ToolTipText, Qt::black);
        colours.setColor(group, QPalette::PlaceholderText, QColor(90, 90, 90));
        colours.setColor(group, QPalette::Light, QColor(111, 111, 111));
        colours.setColor(group, QPalette::Mid, QColor(96, 96, 96));
        colours.setColor(group, QPalette::Dark, QColor(32, 32, 32));
    }
    return colours;
}

QString DarkFormStyleSheet()
{
    // A style sheet gives the widgets it styles the application's palette, so the light text of
    // the dark forms is named here as well.
    return QStringLiteral(
        "QLabel, QCheckBox, QRadioButton { color: rgb(230,230,230); background: transparent; }"
        "QLabel:disabled, QCheckBox:disabled, QRadioButton:disabled { color: rgb(165,165,165); }"
        // A group box is a thin frame on the form; no background of its own, not even one an
        // owner's style sheet would hand down.
        "QGroupBox { color: rgb(230,230,230); background: transparent; border: 1px solid rgb(110,110,110);"
        " border-radius: 3px; margin-top: 8px; padding-top: 4px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: rgb(230,230,230); }"
        // Unticked: a light box; ticked: the accent with a light rim; disabled: dark and dim, so
        // the three never look alike.
        "QCheckBox::indicator, QRadioButton::indicator { width: 12px; height: 12px;"
        " border: 1px solid rgb(150,150,150); background: rgb(222,222,222); }"
        "QRadioButton::indicator { border-radius: 7px; }"
        "QCheckBox::indicator:checked, QRadioButton::indicator:checked { background: rgb(224,122,46);"
        " border: 3px solid rgb(240,240,240); width: 8px; height: 8px; }"
        "QCheckBox::indicator:disabled, QRadioButton::indicator:disabled { background: rgb(70,70,70);"
        " border: 1px solid rgb(100,100,100); width: 12px; height: 12px; }"
        "QCheckBox::indicator:checked:disabled, QRadioButton::indicator:checked:disabled {"
        " background: rgb(120,90,70); border: 3px solid rgb(100,100,100); width: 8px; height: 8px; }"
        "QCheckBox:focus, QRadioButton:focus { color: rgb(255,214,170); }"
        // The minimum width is the text's: with padding and border a button stays within the
        // 75 pixels the forms give it, instead of growing onto its neighbour.
        "QPushButton { color: rgb(230,230,230); background: rgb(72,72,72); border: 1px solid rgb(120,120,120);"
        " border-radius: 3px; padding: 3px 12px; min-width: 48px; }"
        "QPushButton:hover { background: rgb(90,90,90); }"
        "QPushButton:pressed { background: rgb(60,60,60); }"
        "QPushButton:focus { border: 2px solid rgb(224,122,46); }"
        "QPushButton:disabled { color: rgb(165,165,165); }");
}

void ApplyDarkLook(QWidget *widget)
{
    widget->setPalette(DarkFormPalette());
    widget->setStyleSheet(DarkFormStyleSheet());
}
