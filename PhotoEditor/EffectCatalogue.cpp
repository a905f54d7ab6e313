/*
 * Builds the pixel effects library's catalogue once, on first use, by letting the library
 * enumerate its effects and, for each effect, its parameters through two callbacks, then looks
 * effects up in it by id.
 */
#include "EffectCatalogue.h"

#include "VexaEffect.h"

namespace {

uint8_t addParameter(const ParamInfo *param, void *user)
{
    static_cast<TEffectDescription *>(user)->parameters
        << TEffectParameter{QString::fromUtf16(param->name), param->defaultValue};
    return 1;
}

uint8_t addEffect(const EffectEntry *entry, void *user)
{
    TEffectDescription effect;
    effect.id = entry->id;
    effect.name = QString::fromUtf16(entry->name);
    // An effect with no enumerator is listed without parameters.
    if (entry->enumerator)
        entry->enumerator(entry->id, &addParameter, &effect);
    static_cast<QList<TEffectDescription> *>(user)->append(effect);
    return 1;
}

} // namespace

const QList<TEffectDescription> &EffectCatalogue()
{
    // Filled by the first call only and never changed later, so pointers from FindEffect stay
    // valid.
    static const QList<TEffectDescription> effects = [] {
        QList<TEffectDescription> listed;
        VexaEnumEffect(&addEffect, &listed);
        return listed;
    }();
    return effects;
}

const TEffectDescription *FindEffect(int id)
{
    // Linear search; with duplicate ids the first listed wins.
    for (const TEffectDescription &effect : EffectCatalogue()) {
        if (effect.id == id)
            return &effect;
    }
    return nullptr;
}
