#pragma once
// The dark look of the program's forms and message boxes: one palette and one style sheet, so
// every text reads at a contrast of at least 4.5:1 and ticked, unticked and disabled boxes differ.

#include <QColor>
#include <QPalette>
#include <QString>

class QWidget;

QPalette DarkFormPalette();
// Group boxes, check boxes, radio buttons and push buttons on the dark forms.
QString DarkFormStyleSheet();
// Gives `widget` (a form or a message box) the dark palette and style sheet.
void ApplyDarkLook(QWidget *widget);

// The contrast ratio of two colours as the web's accessibility guidelines define it (1 to 21).
double ContrastRatio(const QColor &a, const QColor &b);
