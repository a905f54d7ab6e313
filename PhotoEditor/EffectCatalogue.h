#pragma once
// The pixel effects library's catalogue as the effect panel shows it: names and parameters.

#include <QList>
#include <QString>

struct TEffectParameter {
    QString name;
    int defaultValue = 0;
};

struct TEffectDescription {
    int id = -1;
    QString name;
    QList<TEffectParameter> parameters;
};

// Every listed effect, in the library's order.
const QList<TEffectDescription> &EffectCatalogue();
// The effect of `id`, or null.
const TEffectDescription *FindEffect(int id);
